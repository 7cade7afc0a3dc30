/*
 * Feeds the mini player bar with two text lines and the volume, and carries out its taps. The
 * getters compute their values at each call from the service, the inherited play state and the one
 * audio handler, so the bar needs only change signals to stay current. Pause and stop set the
 * shown state first and then tell the handler.
 */
#include "ui/mini_player_bar_state.h"

#include "core/station_art.h"
#include "ui/app_globals.h"
#include "ui/haptics.h"

namespace olvani {

const QString MiniPlayerBarState::pickStationText =
    QStringLiteral("Tippe auf einen Sender, um loszulegen.");

MiniPlayerBarState::MiniPlayerBarState(QObject* parent) : RadioViewState(parent) {}

// The current station wins; without one the service's selected id is looked up, so the bar can
// name a station before playback starts.
std::optional<Station> MiniPlayerBarState::barStation() const {
    if (_current) return _current;
    if (!_service) return std::nullopt;
    return _service->stationById(_service->selectedId());
}

QString MiniPlayerBarState::stationId() const {
    const std::optional<Station> s = barStation();
    return s ? s->id : QString();
}

QString MiniPlayerBarState::line1() const {
    const std::optional<Station> s = barStation();
    return s ? s->name : QStringLiteral("Olvani FM");
}

// The first match wins: no station, a running reconnect, connecting, then the track. A track with
// an artist reads as artist · display text, one without shows the display text alone, and a
// station without a display text shows its tagline.
QString MiniPlayerBarState::line2() const {
    const std::optional<Station> s = barStation();
    if (!s) return QStringLiteral("Wähle einen Sender und hör direkt rein.");
    if (const FmBaseHandler* handler = audioHandler(); handler && handler->reconnecting())
        return handler->reconnectText();
    if (_playState == PlayState::buffering) return QStringLiteral("Verbinde mit dem Stream …");
    const std::optional<LiveStatus> status = _service ? _service->statusOf(s->id) : std::nullopt;
    const OptText display = status ? status->display() : std::nullopt;
    if (!display) return StationArt::of(s->id).tagline;
    if (status->artist && !status->artist->isEmpty())
        return *status->artist + QStringLiteral(" · ") + *display;
    return *display;
}

bool MiniPlayerBarState::reconnectWaiting() const {
    const FmBaseHandler* handler = audioHandler();
    return handler && handler->reconnectWaiting();
}

double MiniPlayerBarState::volume() const {
    FmBaseHandler* handler = audioHandler();
    return handler ? handler->player()->volume() : 1.0;
}

MiniPlayerBarState::VolumeLevel MiniPlayerBarState::volumeLevel() const {
    const double v = volume();
    // 0 is Muted, 0.3 is Quiet and 0.5 is already Loud.
    if (v <= 0) return VolumeLevel::Muted;
    return v >= 0.5 ? VolumeLevel::Loud : VolumeLevel::Quiet;
}

void MiniPlayerBarState::_onSubscribed(FmBaseHandler* handler) {
    // Both connections belong to the previous handler and are cut first; otherwise the bar would
    // go on listening to the old one too.
    if (_volumeSub) disconnect(_volumeSub);
    _volumeSub = {};
    if (handler)
        _volumeSub = connect(handler->player(), &AudioPlayer::volumeChanged, this,
                             &MiniPlayerBarState::volumeChanged);
    // A new handler's player may have another volume, and without a handler volume() gives 1.0, so
    // the bar has to read it again.
    emit volumeChanged();
    // The second line counts down to the next reconnect attempt.
    if (_reconnectSub) disconnect(_reconnectSub);
    _reconnectSub = {};
    if (handler)
        _reconnectSub = connect(handler, &FmBaseHandler::reconnectTextChanged, this,
                                &MiniPlayerBarState::viewChanged);
}

void MiniPlayerBarState::togglePlay() {
    const std::optional<Station> station = barStation();
    if (!station) {
        _toast(pickStationText);
        return;
    }
    haptic(HapticKind::mediumImpact);
    if (_playState == PlayState::playing || _playState == PlayState::buffering) {
        // The wish goes before the handler pauses: toPlayState() maps a ready player that does not
        // play to buffering while playback is wanted, and to paused once it is not.
        _setWantPlaying(false);
        _setPlayState(PlayState::paused);
        if (FmBaseHandler* handler = audioHandler()) handler->pause();
        return;
    }
    _playStationById(station->id, false);
}

void MiniPlayerBarState::playStationById(const QString& id, bool withHaptic) {
    _playStationById(id, withHaptic);
}

void MiniPlayerBarState::toggleVolume() {
    haptic(HapticKind::selectionClick);
    const double current = volume();
    if (current > 0) {
        // From 0.7, the first tap stores 0.7 and sets 0; the next one reads 0 and restores 0.7.
        _lastVolume = current;
        setVolume(0);
    } else {
        setVolume(_lastVolume);
    }
}

void MiniPlayerBarState::setVolume(double volume) {
    // The player tells every bar through volumeChanged.
    if (FmBaseHandler* handler = audioHandler()) handler->setVolume(std::clamp(volume, 0.0, 1.0));
}

void MiniPlayerBarState::stop() {
    haptic(HapticKind::lightImpact);
    _setWantPlaying(false);
    _setPlayState(PlayState::idle);
    if (FmBaseHandler* handler = audioHandler()) handler->stop();
}

void MiniPlayerBarState::openNowPlaying() {
    if (!hasStation()) return;
    haptic(HapticKind::selectionClick);
    emit nowPlayingRequested();
}

QList<TunerStation> MiniPlayerBarState::buildTunerStations() const {
    if (!_service) return {};
    return olvani::buildTunerStations(_service->stations(),
                                      [this](const QString& id) { return _service->statusOf(id); });
}

void MiniPlayerBarState::openSecretTuner() {
    haptic(HapticKind::heavyImpact);
    // The rows are built now and travel with the signal, as a snapshot of the stations and their
    // status.
    emit secretTunerRequested(QVariant::fromValue(buildTunerStations()));
}

}  // namespace olvani
