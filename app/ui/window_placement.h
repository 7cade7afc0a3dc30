// The main window's size and place. The first window fits the screen's usable
// area (the screen less its panels) with the window manager's frame around it,
// so nothing of it lies off screen; later starts bring back the size, place
// and maximised state it had, fitted to the screen as it is now. They live in
// a small JSON file in the XDG state folder, written whole (a crash mid-write
// keeps the old one) a second after the window stops moving and at the end;
// a file that cannot be read is ignored, logged, and replaced by the next write.
#pragma once

#include "core/window_place.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QQuickWindow>
#include <QTimer>

#include <optional>

namespace olvani {

class WindowPlacement : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    // The window placed; its size when the placement completes is the size of a first start.
    Q_PROPERTY(QQuickWindow* window READ window WRITE setWindow NOTIFY windowChanged)
public:
    explicit WindowPlacement(QObject* parent = nullptr);
    ~WindowPlacement() override;

    QQuickWindow* window() const { return _window; }
    void setWindow(QQuickWindow* window);

    // $XDG_STATE_HOME/olvani-fm/window.json ($HOME/.local/state without the variable).
    static QString filePath();

    void classBegin() override {}
    void componentComplete() override;

signals:
    void windowChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::optional<WindowPlace> _read() const;
    void _restore();
    void _fitToScreen();
    void _remember();
    void _save();

    QPointer<QQuickWindow> _window;
    QTimer _saveTimer;
    std::optional<WindowPlace> _place;  // the last place seen, saved when _saveTimer fires
    bool _fitted = false;
};

}  // namespace olvani
