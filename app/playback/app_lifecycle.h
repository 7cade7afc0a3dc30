// The application lifecycle: the desktop's application state mapped to
// resumed / inactive / hidden / paused, and listeners with a callback per state.
#pragma once

#include <QObject>

#include <functional>

namespace olvani {

enum class AppLifecycleState { resumed, inactive, hidden, paused, detached };

class AppLifecycle : public QObject {
    Q_OBJECT
public:
    // Follows QGuiApplication::applicationStateChanged when a GUI application runs.
    static AppLifecycle* instance();

    AppLifecycleState state() const { return _state; }
    // Tests (and hosts without a GUI application) drive the state directly.
    void simulate(AppLifecycleState state);

signals:
    void stateChanged(olvani::AppLifecycleState state);

private:
    explicit AppLifecycle(QObject* parent);
    void _enter(AppLifecycleState state);

    AppLifecycleState _state = AppLifecycleState::resumed;
};

struct AppLifecycleCallbacks {
    std::function<void()> onResume = {};
    std::function<void()> onInactive = {};
    std::function<void()> onHide = {};
    std::function<void()> onPause = {};
    std::function<void()> onDetach = {};
};

// Calls the callback of every state the application enters, while it lives.
class AppLifecycleListener : public QObject {
    Q_OBJECT
public:
    AppLifecycleListener(QObject* parent, AppLifecycleCallbacks callbacks);

private:
    void _onState(AppLifecycleState state);

    AppLifecycleCallbacks _callbacks;
};

}  // namespace olvani
