/*
 * Shows messages one at a time: show() appends, _next() takes the oldest and starts the
 * single-shot timer, and the timeout or a caller runs dismiss(), which moves on to the next.
 */
#include "ui/shared/toast_queue.h"

#include <QQmlEngine>

namespace olvani {

ToastQueue* ToastQueue::instance() {
    static ToastQueue* queue = new ToastQueue();
    return queue;
}

ToastQueue* ToastQueue::create(QQmlEngine*, QJSEngine*) {
    // Otherwise the QML engine could delete the object that C++ callers share through instance().
    QQmlEngine::setObjectOwnership(instance(), QQmlEngine::CppOwnership);
    return instance();
}

ToastQueue::ToastQueue(QObject* parent) : QObject(parent) {
    _timer.setSingleShot(true);
    _timer.setInterval(4000);
    connect(&_timer, &QTimer::timeout, this, &ToastQueue::dismiss);
}

void ToastQueue::show(const QString& text, Tone tone) {
    _queue.enqueue({text, tone});
    if (!_visible) _next();
}

void ToastQueue::dismiss() {
    if (!_visible) return;
    _timer.stop();
    _visible = false;
    emit currentChanged();
    _next();
}

void ToastQueue::clear() {
    _queue.clear();
    _timer.stop();
    _visible = false;
    // Unlike dismiss(), which leaves the last text readable while hidden, this empties it too.
    _current = {};
    emit currentChanged();
}

void ToastQueue::_next() {
    if (_queue.isEmpty()) return;
    _current = _queue.dequeue();
    _visible = true;
    _timer.start();
    emit currentChanged();
    emit shown(_current.text);
}

}  // namespace olvani
