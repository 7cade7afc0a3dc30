#include "ui/main_shell_state.h"

#include "core/station_step.h"
#include "playback/app_lifecycle.h"
#include "playback/fm_base_handler.h"
#include "ui/app_globals.h"
#include "ui/haptics.h"
#include "ui/play_state.h"
#include "ui/ui_log.h"

namespace olvani {

namespace {
std::optional<LiveRadioConfig>& serviceConfig() {
    static std::optional<LiveRadioConfig> config;
    return config;
}
}  // namespace

void MainShellState::setServiceConfig(std::optional<LiveRadioConfig> config) {
    serviceConfig() = std::move(config);
}

MainShellState::MainShellState(QObject* parent)
    : QObject(parent),
      _service(serviceConfig() ? new LiveRadioService(*serviceConfig(), this)
                               : new LiveRadioService(this)) {
    auto background = [this] { _onBackground(); };
    _lifecycleListener = new AppLifecycleListener(this, AppLifecycleCallbacks{
                                                            .onResume = [this] { _onForeground(); },
                                                            .onInactive = background,
                                                            .onHide = background,
                                                            .onPause = background,
                                                            .onDetach = {},
                                                        });
    _answerHandler(audioHandler());
}

void MainShellState::_answerHandler(FmBaseHandler* handler) {
    _answeredHandler = handler;
    if (!handler) return;
    connect(handler, &FmBaseHandler::stationStepWanted, this, &MainShellState::stepStation);
    // Next and Previous lead somewhere once a station can be played.
    connect(_service, &LiveRadioService::changed, this, [this] {
        if (!_answeredHandler) return;
        _answeredHandler->setCanSkip(canStepStations(_service->stations()));
        // A poll that lists the station again ends a reconnect waiting for it.
        const auto& station = _answeredHandler->station();
        if (station && _service->statusOf(station->id))
            _answeredHandler->streamReportedLive(station->id);
    });
}

void MainShellState::stepStation(int direction) {
    OptText from = _service->selectedId();
    if (!from && _answeredHandler && _answeredHandler->station())
        from = _answeredHandler->station()->id;
    const OptText next = olvani::stepStation(_service->stations(), from, direction);
    if (!next) {
        qCInfo(lcUi) << "no station to step to: none is available";
        return;
    }
    emit playStationRequested(*next);
}

// Play before any station was played: the selected station.
MainShellState::~MainShellState() {
    if (_answeredHandler) _answeredHandler->setCanSkip(false);
    delete _lifecycleListener;
    _lifecycleListener = nullptr;
    disconnect(_playerWatch);
    _service->dispose();
}

void MainShellState::_onForeground() {
    _background = false;
    _service->resumePolling();  // polls at once when it was paused
}

void MainShellState::_onBackground() {
    _background = true;
    // Follow the player from now on: playback that stops or starts in the
    // background pauses or resumes polling.
    FmBaseHandler* handler = audioHandler();
    if (handler != _watchedHandler) {
        disconnect(_playerWatch);
        _playerWatch = {};
        _watchedHandler = handler;
        if (handler)
            _playerWatch = connect(handler->player(), &AudioPlayer::playerStateChanged, this,
                                   [this] { _applyBackgroundPolicy(); });
    }
    _applyBackgroundPolicy();
}

void MainShellState::_applyBackgroundPolicy() {
    if (!_background) return;
    const bool plays = _somethingPlays();
    if (plays == !_service->pollingPaused()) return;
    qCInfo(lcUi) << (plays ? "in the background while audio plays: status polling resumes"
                           : "in the background with nothing playing: status polling pauses");
    if (plays)
        _service->resumePolling();
    else
        _service->pausePolling();
}

// The listener's intent (the handler's wantPlaying) or a player that plays or
// buffers as the radio view shows it.
bool MainShellState::_somethingPlays() const {
    FmBaseHandler* handler = _watchedHandler;
    if (!handler) return false;
    if (handler->wantPlaying) return true;
    const PlayState state = toPlayState(handler->player()->playerState(), false);
    return state == PlayState::playing || state == PlayState::buffering;
}

void MainShellState::setTab(int tab) {
    if (tab < 0 || tab > 2 || tab == _tab) return;
    _tab = tab;
    emit tabChanged();
}

void MainShellState::onNavTap(int index) {
    haptic(HapticKind::selectionClick);
    setTab(index);
}

}  // namespace olvani
