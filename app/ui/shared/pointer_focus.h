// Keeps the keyboard focus where the user looks. A control reached with Tab
// keeps the focus after the pointer has moved on, so without this a later
// Space would press a button the user no longer looks at. On every button
// press of the pointer the focus leaves the control (a Tab stop) that has it,
// unless the press lands in the focused text field itself; a control that takes
// the focus on a click (a text field, a slider) takes it afterwards as usual.
// The focus then rests on the enclosing focus scope, and Space reaches the
// window's own handler (play/pause). A screen that holds the focus for its own
// keys (the tuner's arrows) is no Tab stop and keeps it.
#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QQuickWindow>

namespace olvani {

class PointerFocus : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The window whose presses are watched.
    Q_PROPERTY(QQuickWindow* window READ window WRITE setWindow NOTIFY windowChanged)
public:
    explicit PointerFocus(QObject* parent = nullptr);

    QQuickWindow* window() const { return _window; }
    void setWindow(QQuickWindow* window);

    // Whether a press at `scenePos` leaves the focus on `focused`: everything but a
    // control does, and of the controls only a text field pressed inside.
    static bool keepsFocus(const QQuickItem* focused, QPointF scenePos);

signals:
    void windowChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QQuickWindow> _window;
};

}  // namespace olvani
