/*
 * Keeps a radio view in step with two sources, the service and the audio player. The view starts
 * once QML has completed it and a service is set; from then on each service change and each player
 * state ends in the virtual _rebuild(), which emits viewChanged. The wish to play lives in the
 * shared audio handler, not here, and decides how a player state that is not playing is shown.
 */
#include "ui/radio_view_state.h"

#include "ui/app_globals.h"
#include "ui/haptics.h"
#include "ui/toast_queue.h"
#include "ui/ui_log.h"

namespace olvani {

const QString RadioViewState::notAvailableSuffix =
    QStringLiteral(" ist gerade nicht verfügbar – schau später wieder rein.");

RadioViewState::RadioViewState(QObject* parent) : QObject(parent) {}

RadioViewState::~RadioViewState() {
    // Both links are cut while the fields their slots use still exist; ~QObject would cut them
    // only after those are gone.
    if (_service) disconnect(_service, nullptr, this, nullptr);
    if (_playerSub) disconnect(_playerSub);
}

void RadioViewState::setService(LiveRadioService* service) {
    if (service == _service) return;
    if (_initialised) {
        qCWarning(lcUi) << "the service of a radio view is set once; ignoring a new one";
        return;
    }
    _service = service;
    emit serviceChanged();
    _maybeInit();
}

void RadioViewState::componentComplete() {
    _complete = true;
    _maybeInit();
}

void RadioViewState::_maybeInit() {
    // The service may be set before or after componentComplete(), so both call here and the later
    // one starts the view. Doing it from the constructor would miss the subclass's initState().
    if (_initialised || !_complete || !_service) return;
    _initialised = true;
    initState();
}

void RadioViewState::initState() {
    connect(_service, &LiveRadioService::changed, this, &RadioViewState::_onServiceChanged);
    _subscribeToPlayer();
    _rebuild();
}

void RadioViewState::_rebuild() {
    // Asked on every rebuild because the handler may appear or change after the view has started;
    // an unchanged one returns at once.
    _subscribeToPlayer();
    emit viewChanged();
}

void RadioViewState::_subscribeToPlayer() {
    FmBaseHandler* handler = audioHandler();
    if (handler == _subscribedHandler) return;
    // Stored before subscribing, so a _rebuild() set off from within the calls below finds the
    // handler known and does not subscribe twice.
    _subscribedHandler = handler;
    if (_playerSub) disconnect(_playerSub);
    _playerSub = {};
    if (handler)
        _playerSub = handler->player()->subscribePlayerState(
            this, [this](PlayerState state) { _onPlayerState(state); });
    _onSubscribed(handler);
}

void RadioViewState::_onSubscribed(FmBaseHandler*) {}

void RadioViewState::_onPlayerState(const PlayerState& state) {
    _setPlayState(toPlayState(state, _wantPlaying()));
}

void RadioViewState::_setPlayState(PlayState state) {
    _playState = state;
    _rebuild();
}

void RadioViewState::_onServiceChanged() {
    if (!_service) return;
    _current = _service->stationById(_service->selectedId());
    _rebuild();
    if (!_current) return;
    const std::optional<LiveStatus> status = _service->statusOf(_current->id);
    if (!status || !audioHandler()) return;
    // The stream title stands in when the status has no title of its own.
    audioHandler()->updateNowPlaying(status->title ? status->title : status->streamTitle,
                                     status->artist);
}

bool RadioViewState::_wantPlaying() const {
    FmBaseHandler* handler = audioHandler();
    return handler && handler->wantPlaying;
}

void RadioViewState::_setWantPlaying(bool want) {
    if (FmBaseHandler* handler = audioHandler()) handler->wantPlaying = want;
}

void RadioViewState::_toast(const QString& message) {
    ToastQueue::instance()->show(message);
}

QFuture<void> RadioViewState::_playStationById(const QString& id, bool withHaptic) {
    // Comes before the checks, so a tap on an unavailable station is felt too.
    if (withHaptic) haptic(HapticKind::selectionClick);
    if (!_service) return QtFuture::makeReadyFuture();
    const std::optional<Station> station = _service->stationById(id);
    if (!station) return QtFuture::makeReadyFuture();
    // An unavailable station only shows a toast; the selection and what is playing stay as they
    // are.
    if (station->availability != Availability::available) {
        _toast(station->name + notAvailableSuffix);
        return QtFuture::makeReadyFuture();
    }
    _service->select(id);
    _current = station;
    // The wish is set before the stream is loaded: a "ready" or "idle" state arriving meanwhile
    // then maps to buffering instead of paused or idle.
    _setWantPlaying(true);
    _setPlayState(PlayState::buffering);
    FmBaseHandler* handler = audioHandler();
    if (!handler) {
        qCWarning(lcUi) << "no audio handler: cannot play" << station->id;
        return QtFuture::makeReadyFuture();
    }
    return handler->playStation(*station);
}

}  // namespace olvani
