// Whether an item can be seen: its window shown and exposed (WindowPresence),
// the item visible through all its ancestors and not below a modal sheet
// (OnScreen). The effects take part in their clocks only while they are on
// screen, so nothing ticks or repaints for a hidden tab, a minimised window or
// a screen that lies below a sheet.
#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

namespace olvani {

// Whether a window can be seen: shown, not minimised and exposed. What
// "exposed" covers is the platform's: on X11 a window is unexposed while it is
// unmapped (minimised, hidden, on another workspace with most window
// managers); Qt does not report a window that other windows cover completely.
// One per window, created on first use.
class WindowPresence : public QObject {
    Q_OBJECT
public:
    static WindowPresence* of(QWindow* window);

    bool shown() const { return _shown; }
    // How many items of the window are covered now (OnScreen::covered). An
    // item that goes away takes its cover along unannounced: what it covered
    // goes with it.
    int covers() const { return _covers; }
    void addCover(int delta, bool announce = true);

signals:
    void shownChanged();
    // An item of the window was covered or uncovered.
    void coverChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit WindowPresence(QWindow* window);
    void _update();

    QWindow* _window;
    bool _shown = false;
    int _covers = 0;
};

// Whether an item is on screen: visible itself and through all its ancestors
// (a hidden tab of a StackLayout is not), not inside an item marked covered,
// in a window that can be seen (WindowPresence). Attached in QML:
// `running: spinner.OnScreen.shown`.
class OnScreen : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("OnScreen is an attached property")
    QML_ATTACHED(OnScreen)
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)
    // Set on an item that still shows, dimmed, below a modal sheet: the effects
    // inside it hold still until it is uncovered (`OnScreen.covered: true`).
    Q_PROPERTY(bool covered READ covered WRITE setCovered NOTIFY coveredChanged)
public:
    // Follows `item` (none: never shown).
    OnScreen(QQuickItem* item, QObject* parent);
    ~OnScreen() override;

    bool shown() const { return _shown; }
    bool covered() const { return _covered; }
    void setCovered(bool covered);

    static OnScreen* qmlAttachedProperties(QObject* object);

signals:
    void shownChanged();
    void coveredChanged();

private:
    void _onWindowChanged(QQuickWindow* window);
    void _update();
    bool _insideCover() const;

    QPointer<QQuickItem> _item;
    QPointer<WindowPresence> _presence;
    QMetaObject::Connection _presenceConnection;
    QMetaObject::Connection _coverConnection;
    bool _shown = false;
    bool _covered = false;
};

}  // namespace olvani
