/*
 * Turns the session's selected station, connection state and volume into the bar's texts and
 * levels, and passes the bar's commands on to the session. Getters compute their answer on each
 * read, so the signals wired up in initState() are what keep bindings current. The sheet and the
 * tuner are only requested by signal; opening them is left to the view.
 */
#include "ui/radio/mini_player_bar_state.h"

#include "core/station_art.h"
#include "ui/shared/haptics.h"

namespace olvani {

const QString MiniPlayerBarState::pickStationText =
    QStringLiteral("Tippe auf einen Sender, um loszulegen.");

MiniPlayerBarState::MiniPlayerBarState(QObject* parent) : RadioViewState(parent) {}

QString MiniPlayerBarState::stationId() const {
    const std::optional<Station> s = barStation();
    return s ? s->id : QString();
}

QString MiniPlayerBarState::line1() const {
    const std::optional<Station> s = barStation();
    return s ? s->name : QStringLiteral("Olvani FM");
}

// The first match wins: no station, reconnecting, buffering, track on air, tagline. Artist "Miles"
// with display text "So What" gives "Miles · So What"; without an artist the display text stands
// alone.
QString MiniPlayerBarState::line2() const {
    const std::optional<Station> s = barStation();
    if (!s) return QStringLiteral("Wähle einen Sender und hör direkt rein.");
    if (_session && _session->reconnecting()) return _session->reconnectText();
    if (buffering()) return QStringLiteral("Verbinde mit dem Stream …");
    const std::optional<LiveStatus> status = service()->statusOf(s->id);
    const OptText display = status ? status->display() : std::nullopt;
    if (!display) return StationArt::of(s->id).tagline;
    if (status->artist && !status->artist->isEmpty())
        return *status->artist + QStringLiteral(" · ") + *display;
    return *display;
}

bool MiniPlayerBarState::reconnectWaiting() const {
    return _session && _session->reconnectWaiting();
}

double MiniPlayerBarState::volume() const {
    return _session ? _session->volume() : 1.0;
}

// The upper bound is inclusive: 0.5 is Loud, 0.49 is Quiet, 0 is Muted.
MiniPlayerBarState::VolumeLevel MiniPlayerBarState::volumeLevel() const {
    const double v = volume();
    if (v <= 0) return VolumeLevel::Muted;
    return v >= 0.5 ? VolumeLevel::Loud : VolumeLevel::Quiet;
}

void MiniPlayerBarState::initState() {
    connect(_session, &RadioSession::volumeChanged, this, &MiniPlayerBarState::volumeChanged);
    RadioViewState::initState();
    emit volumeChanged();
    // The second line counts down to the next reconnect attempt.
    connect(_session, &RadioSession::reconnectChanged, this, &MiniPlayerBarState::viewChanged);
}

// The station is read before the session toggles, so the toast can name the one that was tapped.
void MiniPlayerBarState::togglePlay() {
    const std::optional<Station> station = barStation();
    if (!station) {
        _toast(pickStationText);
        return;
    }
    haptic(HapticKind::mediumImpact);
    if (_session->togglePlay() == RadioSession::Outcome::notAvailable)
        _toast(station->name + notAvailableSuffix);
}

void MiniPlayerBarState::playStationById(const QString& id, bool withHaptic) {
    _playStationById(id, withHaptic);
}

// At 0.6 this stores 0.6 and sets 0; the next call restores 0.6. A bar that never muted restores
// 1.0, its initial value.
void MiniPlayerBarState::toggleVolume() {
    haptic(HapticKind::selectionClick);
    const double current = volume();
    if (current > 0) {
        // Stored before the volume changes, because lastVolume has no signal of its own and is
        // re-read on volumeChanged.
        _lastVolume = current;
        setVolume(0);
    } else {
        setVolume(_lastVolume);
    }
}

void MiniPlayerBarState::setVolume(double volume) {
    // The session tells every bar through volumeChanged.
    if (_session) _session->setVolume(volume);
}

void MiniPlayerBarState::stop() {
    haptic(HapticKind::lightImpact);
    if (_session) _session->stop();
}

void MiniPlayerBarState::openNowPlaying() {
    if (!hasStation()) return;
    haptic(HapticKind::selectionClick);
    emit nowPlayingRequested();
}

// The lookup captures the service pointer and is used only within this call, so the result is a
// snapshot that does not follow later changes.
QList<TunerStation> MiniPlayerBarState::buildTunerStations() const {
    LiveRadioService* service = this->service();
    if (!service) return {};
    return olvani::buildTunerStations(
        service->stations(), [service](const QString& id) { return service->statusOf(id); });
}

void MiniPlayerBarState::openSecretTuner() {
    haptic(HapticKind::heavyImpact);
    emit secretTunerRequested(QVariant::fromValue(buildTunerStations()));
}

}  // namespace olvani
