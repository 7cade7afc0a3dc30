/*
 * Combines window state, item visibility and covers into one flag per item that signals only when
 * it flips. Window events and signals update the window's WindowPresence, which passes changes on
 * to each OnScreen connected to it. A cover is counted on the window and announced to all its
 * items, and each then looks through its own ancestors for the covered one.
 */
#include "ui/shared/on_screen.h"

#include <QtQml/qqml.h>
#include <QEvent>

#include <algorithm>

namespace olvani {

// The presence is a direct child of its window, so it is found again by type and deleted with the
// window.
WindowPresence* WindowPresence::of(QWindow* window) {
    if (auto* existing = window->findChild<WindowPresence*>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new WindowPresence(window);
}

WindowPresence::WindowPresence(QWindow* window) : QObject(window), _window(window) {
    // Exposure has no signal of its own: it arrives as Expose events.
    window->installEventFilter(this);
    connect(window, &QWindow::visibilityChanged, this, &WindowPresence::_update);
    connect(window, &QWindow::windowStateChanged, this, &WindowPresence::_update);
    _update();
}

bool WindowPresence::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _window) {
        switch (event->type()) {
            case QEvent::Expose:
            case QEvent::Show:
            case QEvent::Hide:
            case QEvent::PlatformSurface:
                _update();
                break;
            default:
                break;
        }
    }
    // False lets the window handle the event as usual; the filter just observes.
    return false;
}

void WindowPresence::_update() {
    const bool shown = _window->isVisible() && _window->isExposed() &&
                       _window->visibility() != QWindow::Minimized &&
                       !(_window->windowStates() & Qt::WindowMinimized);
    if (shown == _shown) return;
    _shown = shown;
    emit shownChanged();
}

void WindowPresence::addCover(int delta, bool announce) {
    // The count stays at 0 or above, even if more covers are taken away than were added.
    _covers = std::max(0, _covers + delta);
    if (announce) emit coverChanged();
}

// ---------------------------------------------------------------- OnScreen

OnScreen::OnScreen(QQuickItem* item, QObject* parent) : QObject(parent), _item(item) {
    // Without an item nothing is connected and shown stays false; an object that is no QQuickItem
    // ends up here through qmlAttachedProperties.
    if (!item) return;
    connect(item, &QQuickItem::visibleChanged, this, &OnScreen::_update);
    connect(item, &QQuickItem::windowChanged, this, &OnScreen::_onWindowChanged);
    _onWindowChanged(item->window());
}

OnScreen* OnScreen::qmlAttachedProperties(QObject* object) {
    return new OnScreen(qobject_cast<QQuickItem*>(object), object);
}

OnScreen::~OnScreen() {
    // _presence is null if the window went first, and its count went with it.
    if (_covered && _presence) _presence->addCover(-1, false);
}

void OnScreen::_onWindowChanged(QQuickWindow* window) {
    // Disconnecting first keeps the cover changes below from calling _update() halfway through the
    // move. A covered item takes its count along: the old window goes down by one, the new one up
    // by one, and _update() runs once at the end.
    disconnect(_presenceConnection);
    disconnect(_coverConnection);
    if (_covered && _presence) _presence->addCover(-1);
    _presence = window ? WindowPresence::of(window) : nullptr;
    if (_covered && _presence) _presence->addCover(+1);
    if (_presence) {
        _presenceConnection =
            connect(_presence, &WindowPresence::shownChanged, this, &OnScreen::_update);
        _coverConnection =
            connect(_presence, &WindowPresence::coverChanged, this, &OnScreen::_update);
    }
    _update();
}

void OnScreen::setCovered(bool covered) {
    if (covered == _covered) return;
    // Must be set before addCover(), whose signal makes the items read this flag in
    // _insideCover().
    _covered = covered;
    emit coveredChanged();
    // Every effect of the window looks again whether a covered item holds it.
    if (_presence) _presence->addCover(covered ? +1 : -1);
}

bool OnScreen::_insideCover() const {
    // With no cover in the window, the walk through the ancestors is spared.
    if (!_presence || _presence->covers() == 0) return false;
    static const auto attachedOf = qmlAttachedPropertiesFunction(nullptr, &staticMetaObject);
    // Starts at the item itself, so a covered item counts as inside its own cover.
    for (QQuickItem* item = _item; item; item = item->parentItem()) {
        // The false asks for an existing attached object only; otherwise the walk would create one
        // on every ancestor.
        auto* attached =
            qobject_cast<OnScreen*>(qmlAttachedPropertiesObject(item, attachedOf, false));
        if (attached && attached->_covered) return true;
    }
    return false;
}

void OnScreen::_update() {
    // isVisible() already includes the ancestors' visibility. An item that was deleted or has no
    // window counts as not shown.
    const bool shown =
        _item && _item->isVisible() && _presence && _presence->shown() && !_insideCover();
    if (shown == _shown) return;
    _shown = shown;
    emit shownChanged();
}

}  // namespace olvani
