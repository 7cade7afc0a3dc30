/*
 * Keeps the visible tab and decides when the radio service polls. Going to the background and each
 * change of the play state end in one policy check, which compares whether polling should run with
 * whether it does. Coming to the foreground skips that check and resumes polling whatever plays.
 */
#include "ui/main_shell_state.h"

#include "playback/app_lifecycle.h"
#include "session/radio_session.h"
#include "ui/shared/haptics.h"
#include "ui/ui_log.h"

namespace olvani {

MainShellState::MainShellState(QObject* parent)
    : QObject(parent), _session(RadioSession::instance()) {
    auto background = [this] { _onBackground(); };
    _lifecycleListener = new AppLifecycleListener(this, AppLifecycleCallbacks{
                                                            .onResume = [this] { _onForeground(); },
                                                            .onInactive = background,
                                                            .onHide = background,
                                                            .onPause = background,
                                                            .onDetach = {},
                                                        });
    // Playback that stops or starts in the background pauses or resumes polling.
    if (_session)
        connect(_session, &RadioSession::playStateChanged, this,
                &MainShellState::_applyBackgroundPolicy);
    else
        qCWarning(lcUi) << "no radio session: the shell ties no polling to the lifecycle";
}

MainShellState::~MainShellState() {
    // The callbacks capture this object, so the listener goes while the members they use still
    // exist.
    delete _lifecycleListener;
    _lifecycleListener = nullptr;
}

void MainShellState::_onForeground() {
    _background = false;
    if (_session) _session->service()->resumePolling();  // polls at once when it was paused
}

void MainShellState::_onBackground() {
    _background = true;
    _applyBackgroundPolicy();
}

void MainShellState::_applyBackgroundPolicy() {
    if (!_background || !_session) return;
    LiveRadioService* service = _session->service();
    const bool plays = _somethingPlays();
    // pollingPaused() is the opposite of running, so equal values mean nothing has to change. With
    // audio playing and polling running it is true == true and returns; with nothing playing and
    // polling running it is false == true, so polling pauses.
    if (plays == !service->pollingPaused()) return;
    qCInfo(lcUi) << (plays ? "in the background while audio plays: status polling resumes"
                           : "in the background with nothing playing: status polling pauses");
    if (plays)
        service->resumePolling();
    else
        service->pausePolling();
}

// Playing, or connecting because the listener wants audio, as the radio views show it.
bool MainShellState::_somethingPlays() const {
    const PlayState state = _session->playState();
    return state == PlayState::playing || state == PlayState::buffering;
}

void MainShellState::setTab(int tab) {
    // Tabs 0 to 2 are valid; another index, or the current tab, changes nothing and emits no
    // signal.
    if (tab < 0 || tab > 2 || tab == _tab) return;
    _tab = tab;
    emit tabChanged();
}

void MainShellState::onNavTap(int index) {
    haptic(HapticKind::selectionClick);
    setTab(index);
}

}  // namespace olvani
