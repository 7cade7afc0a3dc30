#include "session/radio_session.h"

#include "core/station_step.h"
#include "data/local_prefs.h"
#include "playback/fm_base_handler.h"

#include <QLoggingCategory>
#include <QNetworkInformation>

#include <algorithm>

namespace olvani {

Q_LOGGING_CATEGORY(lcSession, "olvani.session")

namespace {

RadioSession* s_instance = nullptr;

const QString preconnectKey = QStringLiteral("preconnectStations");

}  // namespace

RadioSession::RadioSession(FmBaseHandler* handler, LiveRadioConfig config, QObject* parent)
    : QObject(parent), _handler(handler), _service(new LiveRadioService(std::move(config), this)) {
    if (s_instance)
        qCWarning(lcSession) << "a second radio session; the first stays the process's";
    else
        s_instance = this;
    connect(_service, &LiveRadioService::changed, this, &RadioSession::_onServiceChanged);
    _restTimer.setSingleShot(true);
    _restTimer.setTimerType(Qt::PreciseTimer);
    connect(&_restTimer, &QTimer::timeout, this, [this] { _preconnect(_approachId); });
    _lingerTimer.setSingleShot(true);
    _lingerTimer.setTimerType(Qt::PreciseTimer);  // a coarse one fires up to 150 ms early
    _lingerTimer.setInterval(preconnectLingerMs);
    connect(&_lingerTimer, &QTimer::timeout, this, &RadioSession::_closePreconnect);
    LocalPrefs::get(preconnectKey).then(this, [this](OptText stored) {
        if (_preferenceRead) return;  // set meanwhile: the listener's choice stands
        _preferenceRead = true;
        if (stored && *stored == u"false") setPreconnectEnabled(false);
    });
    if (!_handler) {
        qCWarning(lcSession) << "a radio session without an audio handler plays nothing";
        return;
    }
    _subscribeToPlayer();
    connect(_handler, &FmBaseHandler::wantPlayingChanged, this,
            &RadioSession::_onWantPlayingChanged);
    connect(_handler->player(), &AudioPlayer::volumeChanged, this, &RadioSession::volumeChanged);
    // A volume from elsewhere (the desktop's media controls) is the listener's too.
    connect(_handler->player(), &AudioPlayer::volumeChanged, this, [this] {
        if (!_timerSetsVolume) _userAction(true);
    });
    connect(_handler, &FmBaseHandler::reconnectStateChanged, this, &RadioSession::reconnectChanged);
    connect(_handler, &FmBaseHandler::reconnectTextChanged, this, &RadioSession::reconnectChanged);
    // The desktop's Play before any station, Next and Previous: the handler knows no
    // station list and asks for a station.
    connect(_handler, &FmBaseHandler::stationWanted, this, &RadioSession::_playSelected);
    connect(_handler, &FmBaseHandler::stationStepWanted, this, &RadioSession::_step);
}

RadioSession::~RadioSession() {
    if (_handler) _handler->setCanSkip(false);
    _service->dispose();
    if (s_instance == this) s_instance = nullptr;
}

RadioSession* RadioSession::instance() {
    return s_instance;
}

FmBaseHandler* RadioSession::handler() const {
    return _handler;
}

bool RadioSession::reconnecting() const {
    return _handler && _handler->reconnecting();
}

bool RadioSession::reconnectWaiting() const {
    return _handler && _handler->reconnectWaiting();
}

QString RadioSession::reconnectText() const {
    return reconnecting() ? _handler->reconnectText() : QString();
}

std::optional<Station> RadioSession::selectedStation() const {
    return _service->selected();
}

double RadioSession::volume() const {
    return _handler ? _handler->player()->volume() : 1.0;
}

void RadioSession::start() {
    if (_started) return;
    _started = true;
    _service->start();
}

void RadioSession::_subscribeToPlayer() {
    _handler->player()->subscribePlayerState(this,
                                             [this](PlayerState state) { _onPlayerState(state); });
}

void RadioSession::_onPlayerState(const PlayerState& state) {
    _setPlayState(toPlayState(state, _handler->wantPlaying));
}

// The handler's own commands (the desktop's Play and Pause, unplugged headphones, a resume
// after an interruption) change the intent without a player event when the player stands
// still, for example idle while it waits to reconnect: what is shown follows at once.
void RadioSession::_onWantPlayingChanged(bool wantPlaying) {
    _userAction();
    const bool contradicts =
        wantPlaying ? (_playState == PlayState::idle || _playState == PlayState::paused)
                    : _playState == PlayState::buffering;
    if (contradicts) _setPlayState(toPlayState(_handler->player()->playerState(), wantPlaying));
}

void RadioSession::_setPlayState(PlayState state) {
    // The service records the heard tracks while playback shows as playing.
    _service->setIsPlaying(state == PlayState::playing);
    if (state == _playState) return;
    _playState = state;
    emit playStateChanged();
}

void RadioSession::_setWantPlaying(bool want) {
    if (_handler) _handler->wantPlaying = want;
}

// Once per notification: the selected station's track for the media controls, and whether
// Next and Previous lead anywhere.
void RadioSession::_onServiceChanged() {
    if (!_handler) return;
    _handler->setCanSkip(canStepStations(_service->stations()));
    // A poll that lists the station again ends a reconnect waiting for it.
    if (const auto& playing = _handler->station(); playing && _service->statusOf(playing->id))
        _handler->streamReportedLive(playing->id);
    const std::optional<Station> station = selectedStation();
    if (!station) return;
    const std::optional<LiveStatus> status = _service->statusOf(station->id);
    if (!status) return;
    _handler->updateNowPlaying(status->title ? status->title : status->streamTitle, status->artist);
}

RadioSession::Outcome RadioSession::playStationById(const QString& id) {
    const std::optional<Station> station = _service->stationById(id);
    if (!station) return Outcome::noStation;
    if (station->availability != Availability::available) return Outcome::notAvailable;
    _userAction();
    // A stream of it opened ahead is taken over by the start; one of another station stays
    // until the pointer has left that one.
    if (_preconnectId == id) {
        _preconnectId.clear();
        _lingerTimer.stop();
    }
    if (_approachId == id) {
        _approachId.clear();
        _restTimer.stop();
    }
    // The stream is asked for before anyone hears of the selection: on a switch the two
    // cards, the mini player and the sheet follow it first, several milliseconds of this
    // thread that the connection need not wait for. The start below takes that stream over
    // (a stream of another station opened ahead is left alone). Where nothing may be opened
    // ahead (setting off, metered network) the start connects as it always did.
    if (_mayPreconnect() && _preconnectId.isEmpty())
        _handler->player()->preconnect(station->streamUrl);
    _service->select(id);
    _setWantPlaying(true);
    _setPlayState(PlayState::buffering);
    if (!_handler) {
        qCWarning(lcSession) << "no audio handler: cannot play" << station->id;
        return Outcome::done;
    }
    _handler->playStation(*station);  // a failed start is the handler's to log and retry
    return Outcome::done;
}

RadioSession::Outcome RadioSession::togglePlay() {
    const std::optional<Station> station = selectedStation();
    if (!station) return Outcome::noStation;
    if (_playState == PlayState::playing || _playState == PlayState::buffering) {
        pause();
        return Outcome::done;
    }
    return playStationById(station->id);
}

void RadioSession::pause() {
    _userAction();
    _setWantPlaying(false);
    _setPlayState(PlayState::paused);
    if (_handler) _handler->pause();
}

void RadioSession::stop() {
    _setWantPlaying(false);
    _setPlayState(PlayState::idle);
    if (_handler) _handler->stop();
}

void RadioSession::setVolume(double volume) {
    _userAction(true);
    // The player tells every listener through volumeChanged.
    if (_handler) _handler->setVolume(std::clamp(volume, 0.0, 1.0));
}

SleepTimer::Target RadioSession::sleepTarget() {
    return {
        .volume = [this] { return volume(); },
        .setVolume =
            [this](double v) {
                if (!_handler) return;
                _timerSetsVolume = true;
                _handler->setVolume(std::clamp(v, 0.0, 1.0));
                _timerSetsVolume = false;
            },
        .stop = [this] { stop(); },
    };
}

// During the fade the listener's own command ends the timer (the timer's stop comes after
// its fade has ended, so it is none).
void RadioSession::_userAction(bool changedVolume) {
    if (_sleepTimer) _sleepTimer->onUserAction(changedVolume);
}

void RadioSession::_step(int direction) {
    const OptText next = stepStation(_service->stations(), _service->selectedId(), direction);
    if (!next) {
        qCInfo(lcSession) << "no station to step to: none is available";
        return;
    }
    playStationById(*next);
}

// The desktop's Play before any station was played: the selected one.
void RadioSession::_playSelected() {
    const std::optional<Station> station = selectedStation();
    if (!station) {
        qCInfo(lcSession) << "the desktop asked to play, and no station is selected";
        return;
    }
    if (playStationById(station->id) == Outcome::notAvailable)
        qCInfo(lcSession).noquote()
            << "the desktop asked to play" << station->id << "which is not available";
}

}  // namespace olvani

namespace olvani {

void RadioSession::setPreconnectEnabled(bool enabled) {
    _preferenceRead = true;
    if (enabled == _preconnectEnabled) return;
    _preconnectEnabled = enabled;
    LocalPrefs::set(preconnectKey, enabled ? QStringLiteral("true") : QStringLiteral("false"));
    if (!_mayPreconnect()) _closePreconnect();
    emit preconnectEnabledChanged();
}

void RadioSession::setMetered(bool metered) {
    if (metered == _metered) return;
    _metered = metered;
    qCInfo(lcSession) << (metered ? "the network is metered: no station is connected ahead"
                                  : "the network is no longer metered");
    if (!_mayPreconnect()) _closePreconnect();
}

// Qt's backends that report a metered network (NetworkManager's) are looked for once, when a
// station is first approached, not at start-up.
void RadioSession::_watchMetered() {
    if (_meteredWatched) return;
    _meteredWatched = true;
    QNetworkInformation* info = QNetworkInformation::instance();
    if (!info || !info->supports(QNetworkInformation::Feature::Metered)) {
        if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Metered))
            return;
        info = QNetworkInformation::instance();
    }
    if (!info) return;
    connect(info, &QNetworkInformation::isMeteredChanged, this, &RadioSession::setMetered);
    setMetered(info->isMetered());
}

bool RadioSession::_mayPreconnect() const {
    return _handler && _preconnectEnabled && !_metered;
}

void RadioSession::approachStation(const QString& id, int restMs) {
    _watchMetered();
    if (!_mayPreconnect() || id.isEmpty()) return;
    if (_preconnectId == id) {
        _lingerTimer.stop();
        return;
    }
    _approachId = id;
    _restTimer.start(std::max(0, restMs));
}

void RadioSession::leaveStation(const QString& id) {
    if (_approachId == id) {
        _approachId.clear();
        _restTimer.stop();
    }
    if (_preconnectId == id) _lingerTimer.start();
}

void RadioSession::_preconnect(QString id) {
    _approachId.clear();
    if (!_mayPreconnect()) return;
    const std::optional<Station> station = _service->stationById(id);
    if (!station || station->availability != Availability::available) return;
    // The station that plays (or is on its way) has its stream already.
    const bool current = _service->selectedId() == id &&
                         (_playState == PlayState::playing || _playState == PlayState::buffering);
    if (current) return;
    _lingerTimer.stop();
    _preconnectId = id;
    qCDebug(lcSession) << "connecting ahead:" << id << station->streamUrl;
    _handler->player()->preconnect(station->streamUrl);
}

void RadioSession::_closePreconnect() {
    _lingerTimer.stop();
    _restTimer.stop();
    _approachId.clear();
    if (_preconnectId.isEmpty()) return;
    _preconnectId.clear();
    if (_handler) _handler->player()->closePreconnect();
}

}  // namespace olvani
