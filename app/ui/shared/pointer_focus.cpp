/*
 * Watches one window through an event filter and, on a mouse press, clears the focus of the active
 * item unless keepsFocus() lets it stay. The press itself is passed on, so the item under the
 * pointer can still take the focus afterwards.
 */
#include "ui/shared/pointer_focus.h"

#include <QMouseEvent>
#include <QQuickItem>

namespace olvani {

PointerFocus::PointerFocus(QObject* parent) : QObject(parent) {}

void PointerFocus::setWindow(QQuickWindow* window) {
    if (window == _window) return;
    if (_window) _window->removeEventFilter(this);
    _window = window;
    if (_window) _window->installEventFilter(this);
    emit windowChanged();
}

bool PointerFocus::keepsFocus(const QQuickItem* focused, QPointF scenePos) {
    if (!focused->activeFocusOnTab()) return true;
    // Text fields and areas take input method events; no other control does.
    if (!(focused->flags() & QQuickItem::ItemAcceptsInputMethod)) return false;
    // contains() expects the item's own coordinates, so the scene position is mapped first.
    return focused->contains(focused->mapFromScene(scenePos));
}

bool PointerFocus::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _window && event->type() == QEvent::MouseButtonPress) {
        QQuickItem* focused = _window->activeFocusItem();
        const auto* press = static_cast<QMouseEvent*>(event);
        if (focused && !keepsFocus(focused, press->scenePosition())) focused->setFocus(false);
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace olvani
