#include "ui/mini_player_bar_state.h"

#include "core/station_art.h"
#include "startup.h"
#include "ui/haptics.h"

namespace olvani {

const QString MiniPlayerBarState::pickStationText =
    QStringLiteral("Tippe auf einen Sender, um loszulegen.");

MiniPlayerBarState::MiniPlayerBarState(QObject* parent) : RadioViewState(parent) {}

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

QString MiniPlayerBarState::line2() const {
    const std::optional<Station> s = barStation();
    if (!s) return QStringLiteral("Wähle einen Sender und hör direkt rein.");
    if (_playState == PlayState::buffering) return QStringLiteral("Verbinde mit dem Stream …");
    const std::optional<LiveStatus> status = _service ? _service->statusOf(s->id) : std::nullopt;
    const OptText display = status ? status->display() : std::nullopt;
    if (!display) return StationArt::of(s->id).tagline;
    if (status->artist && !status->artist->isEmpty())
        return *status->artist + QStringLiteral(" · ") + *display;
    return *display;
}

QString MiniPlayerBarState::volumeIcon() const {
    if (_volume <= 0) return QStringLiteral("volume_off");
    return _volume >= 0.5 ? QStringLiteral("volume_up") : QStringLiteral("volume_down");
}

void MiniPlayerBarState::togglePlay() {
    const std::optional<Station> station = barStation();
    if (!station) {
        _toast(pickStationText);
        return;
    }
    haptic(HapticKind::mediumImpact);
    if (_playState == PlayState::playing || _playState == PlayState::buffering) {
        _setWantPlaying(false);
        _setPlayState(PlayState::paused);
        if (_audioHandler) _audioHandler->pause();
        return;
    }
    _playStationById(station->id, false);
}

void MiniPlayerBarState::playStationById(const QString& id, bool withHaptic) {
    _playStationById(id, withHaptic);
}

void MiniPlayerBarState::toggleVolume() {
    haptic(HapticKind::selectionClick);
    if (_volume > 0) {
        _lastVolume = _volume;
        _volume = 0;
    } else {
        _volume = _lastVolume;
    }
    emit volumeChanged();
    if (_audioHandler) _audioHandler->setVolume(_volume);
}

void MiniPlayerBarState::setVolume(double volume) {
    volume = std::clamp(volume, 0.0, 1.0);
    if (volume != _volume) {
        _volume = volume;
        emit volumeChanged();
    }
    if (_audioHandler) _audioHandler->setVolume(_volume);
}

void MiniPlayerBarState::stop() {
    haptic(HapticKind::lightImpact);
    _setWantPlaying(false);
    _setPlayState(PlayState::idle);
    if (_audioHandler) _audioHandler->stop();
}

void MiniPlayerBarState::openNowPlaying() {
    if (hasStation()) emit nowPlayingRequested();
}

}  // namespace olvani
