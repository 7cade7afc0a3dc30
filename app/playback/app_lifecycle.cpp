#include "playback/app_lifecycle.h"

#include <QCoreApplication>
#include <QGuiApplication>

namespace olvani {

namespace {

AppLifecycleState fromQt(Qt::ApplicationState state) {
    switch (state) {
        case Qt::ApplicationActive:
            return AppLifecycleState::resumed;
        case Qt::ApplicationInactive:
            return AppLifecycleState::inactive;
        case Qt::ApplicationHidden:
            return AppLifecycleState::hidden;
        case Qt::ApplicationSuspended:
            return AppLifecycleState::paused;
    }
    return AppLifecycleState::resumed;
}

}  // namespace

AppLifecycle::AppLifecycle(QObject* parent) : QObject(parent) {
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        _state = fromQt(QGuiApplication::applicationState());
        connect(app, &QGuiApplication::applicationStateChanged, this,
                [this](Qt::ApplicationState state) { _enter(fromQt(state)); });
    }
}

AppLifecycle* AppLifecycle::instance() {
    static AppLifecycle* lifecycle = new AppLifecycle(QCoreApplication::instance());
    return lifecycle;
}

void AppLifecycle::simulate(AppLifecycleState state) {
    _enter(state);
}

void AppLifecycle::_enter(AppLifecycleState state) {
    if (state == _state) return;
    _state = state;
    emit stateChanged(state);
}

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
    if (callback && *callback) (*callback)();
}

}  // namespace olvani
