// The application lifecycle on the desktop, taken from the application's own
// top-level windows: resumed while one of them is on screen (focused or not),
// hidden while all of them are minimised or hidden, detached once the
// application quits. Qt's application state is not used: it reports a visible
// window without the keyboard focus as "inactive", and on the desktop such a
// window is still in the foreground.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWindow>

#include <functional>

namespace olvani {

// inactive and paused are the phone's states; the desktop never enters them.
enum class AppLifecycleState { resumed, inactive, hidden, paused, detached };

class AppLifecycle : public QObject {
    Q_OBJECT
public:
    // Watches every top-level window of the GUI application as it is shown.
    static AppLifecycle* instance();

    AppLifecycleState state() const { return _state; }
    // Tests (and hosts without a GUI application) drive the state directly;
    // the next change of a watched window sets it from the windows again.
    void simulate(AppLifecycleState state);

    // The state the windows give: resumed while one of them is visible and not
    // minimised, hidden otherwise (also once all are closed), resumed before the
    // first one is shown.
    AppLifecycleState windowState() const;

signals:
    void stateChanged(olvani::AppLifecycleState state);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit AppLifecycle(QObject* parent);
    void _watch(QWindow* window);
    void _onWindowChanged();
    void _enter(AppLifecycleState state);

    AppLifecycleState _state = AppLifecycleState::resumed;
    QList<QPointer<QWindow>> _windows;
    bool _seenWindow = false;
    bool _quitting = false;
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
