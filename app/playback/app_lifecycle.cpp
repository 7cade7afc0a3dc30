/*
 * Turns the visibility of the windows into one application state and passes each change to
 * callbacks. An event filter finds windows as they are shown, _watch() follows them, and their
 * changes lead through windowState() to _enter(), which emits only when the state differs. An
 * AppLifecycleListener then runs the callback for the new state. Windows alone give resumed or
 * hidden, quitting gives detached, and the other states come only through simulate().
 */
#include "playback/app_lifecycle.h"

#include "playback/audio_log.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>

namespace olvani {

namespace {

// The application's own windows: top-level, normal or dialog (not popups, tool tips ...).
bool isAppWindow(const QWindow* window) {
    const Qt::WindowType type = window->type();
    return window->isTopLevel() && (type == Qt::Window || type == Qt::Dialog);
}

bool isOnScreen(const QWindow* window) {
    const QWindow::Visibility visibility = window->visibility();
    return window->isVisible() && visibility != QWindow::Hidden && visibility != QWindow::Minimized;
}

const char* nameOf(AppLifecycleState state) {
    switch (state) {
        case AppLifecycleState::resumed:
            return "resumed";
        case AppLifecycleState::inactive:
            return "inactive";
        case AppLifecycleState::hidden:
            return "hidden";
        case AppLifecycleState::paused:
            return "paused";
        case AppLifecycleState::detached:
            return "detached";
    }
    return "?";
}

}  // namespace

AppLifecycle::AppLifecycle(QObject* parent) : QObject(parent) {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app) return;
    // Windows are found as they are shown: the filter only looks at Show events.
    app->installEventFilter(this);
    connect(app, &QCoreApplication::aboutToQuit, this, [this] {
        // Set before entering detached: windows that close during the quit would otherwise turn
        // the state to hidden.
        _quitting = true;
        _enter(AppLifecycleState::detached);
    });
    // Windows shown before this object existed have had their Show event already, so they are
    // picked up here.
    for (QWindow* window : QGuiApplication::topLevelWindows())
        if (window->isVisible()) _watch(window);
    // Assigned directly, without a signal, as nothing can be connected yet.
    _state = windowState();
}

// The application object must exist at the first call: without a QGuiApplication the constructor
// returns before it installs the filter.
AppLifecycle* AppLifecycle::instance() {
    static AppLifecycle* lifecycle = new AppLifecycle(QCoreApplication::instance());
    return lifecycle;
}

void AppLifecycle::simulate(AppLifecycleState state) {
    _enter(state);
}

bool AppLifecycle::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && watched->isWindowType()) {
        auto* window = static_cast<QWindow*>(watched);
        if (isAppWindow(window)) {
            _watch(window);
            // Read the window once showing it has finished.
            QMetaObject::invokeMethod(this, &AppLifecycle::_onWindowChanged, Qt::QueuedConnection);
        }
    }
    return false;
}

void AppLifecycle::_watch(QWindow* window) {
    // Pointers to deleted windows have become null and are dropped. A window shown again is still
    // in the list and must not be connected twice.
    _windows.removeAll(nullptr);
    if (_windows.contains(window)) return;
    _windows.append(window);
    _seenWindow = true;
    connect(window, &QWindow::visibilityChanged, this, &AppLifecycle::_onWindowChanged);
    connect(window, &QWindow::windowStateChanged, this, &AppLifecycle::_onWindowChanged);
    connect(window, &QObject::destroyed, this, &AppLifecycle::_onWindowChanged);
}

// One window on screen is enough: with one minimised and one visible the state is resumed. Once a
// window has been seen, having none left counts as hidden.
AppLifecycleState AppLifecycle::windowState() const {
    if (!_seenWindow) return AppLifecycleState::resumed;  // starting up
    for (const QPointer<QWindow>& window : _windows)
        if (window && isOnScreen(window)) return AppLifecycleState::resumed;
    return AppLifecycleState::hidden;
}

void AppLifecycle::_onWindowChanged() {
    if (_quitting) return;
    _enter(windowState());
}

void AppLifecycle::_enter(AppLifecycleState state) {
    if (state == _state) return;
    qCDebug(lcAudio) << "application lifecycle:" << nameOf(_state) << "->" << nameOf(state);
    _state = state;
    emit stateChanged(state);
}

// Hears changes from now on; the state at this moment is not reported.
AppLifecycleListener::AppLifecycleListener(QObject* parent, AppLifecycleCallbacks callbacks)
    : QObject(parent), _callbacks(std::move(callbacks)) {
    connect(AppLifecycle::instance(), &AppLifecycle::stateChanged, this,
            &AppLifecycleListener::_onState);
}

void AppLifecycleListener::_onState(AppLifecycleState state) {
    const std::function<void()>* callback = nullptr;
    switch (state) {
        case AppLifecycleState::resumed:
            callback = &_callbacks.onResume;
            break;
        case AppLifecycleState::inactive:
            callback = &_callbacks.onInactive;
            break;
        case AppLifecycleState::hidden:
            callback = &_callbacks.onHide;
            break;
        case AppLifecycleState::paused:
            callback = &_callbacks.onPause;
            break;
        case AppLifecycleState::detached:
            callback = &_callbacks.onDetach;
            break;
    }
    // Callbacks left empty are skipped.
    if (callback && *callback) (*callback)();
}

}  // namespace olvani
