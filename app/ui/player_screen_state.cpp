#include "ui/player_screen_state.h"

#include "startup.h"
#include "ui/haptics.h"
#include "ui/toast_queue.h"

namespace olvani {

namespace {
constexpr quint32 kGreen = 0xFF00E676;
constexpr quint32 kAmber = 0xFFFFB300;
constexpr quint32 kOrange = 0xFFFF9800;
constexpr quint32 kPink = 0xFFFF6584;
constexpr quint32 kViolet = 0xFF8B83FF;
constexpr quint32 kDim = 0x8CFFFFFF;  // white at 55 %
constexpr quint32 kText = 0xFFFFFFFF;

QString colorName(quint32 argb) {
    return QColor::fromRgba(argb).name(QColor::HexArgb);
}
}  // namespace

PlayerScreenState::PlayerScreenState(QObject* parent)
    : RadioViewState(parent), _cards(new StationCardModel(this)) {}

int PlayerScreenState::columnsFor(double width) {
    if (width >= 1050) return 4;
    if (width >= 700) return 3;
    return 2;
}

void PlayerScreenState::initState() {
    _service->isPlaying = [self = QPointer<PlayerScreenState>(this)] {
        return self && self->_playState == PlayState::playing;
    };
    connect(_service, &LiveRadioService::trackCopied, this, [](const QString& message) {
        ToastQueue::instance()->show(message, QColor::fromRgba(ToastQueue::successColor));
    });
    RadioViewState::initState();
    _service->start();
}

QString PlayerScreenState::headerBadgeText() const {
    return QStringLiteral("LIVE · ") +
           QString::number(_service ? _service->totalListeners() : qint64(0));
}

QVariantMap PlayerScreenState::_buildStationCard(const Station& s) const {
    const std::optional<LiveStatus> status = _service->statusOf(s.id);
    const bool selected = _service->selectedId() == s.id;
    const bool active =
        selected && (_playState == PlayState::playing || _playState == PlayState::buffering);
    const bool online = status.has_value() && s.availability == Availability::available;
    const bool comingSoon = s.availability == Availability::comingSoon;
    const bool maintenance = s.availability == Availability::maintenance;
    const bool loadingStatuses = !_service->statusesLoaded();
    const qint64 listeners = status ? status->listeners : 0;

    QVariantMap row;
    row[QStringLiteral("stationId")] = s.id;
    row[QStringLiteral("name")] = s.name;
    row[QStringLiteral("genre")] = s.genre;
    row[QStringLiteral("selected")] = selected;
    row[QStringLiteral("active")] = active;
    row[QStringLiteral("online")] = online;
    row[QStringLiteral("comingSoon")] = comingSoon;
    row[QStringLiteral("maintenance")] = maintenance;
    row[QStringLiteral("artOpacity")] = online ? 1.0 : 0.38;
    row[QStringLiteral("frame")] = active     ? QStringLiteral("active")
                                   : selected ? QStringLiteral("selected")
                                              : QStringLiteral("none");

    // The status badge: the first matching case.
    QString badgeText, badgeIcon;
    quint32 badgeColor = kDim;
    bool pulsing = false;
    if (comingSoon) {
        badgeText = QStringLiteral("BALD"), badgeColor = kAmber,
        badgeIcon = QStringLiteral("schedule");
    } else if (maintenance) {
        badgeText = QStringLiteral("WARTUNG"), badgeColor = kOrange,
        badgeIcon = QStringLiteral("build");
    } else if (loadingStatuses) {
        badgeText = QStringLiteral("LADE…");
    } else if (!online) {
        badgeText = QStringLiteral("NICHT LIVE");
    } else {
        badgeText = QStringLiteral("LIVE · ") + QString::number(listeners);
        badgeColor = kGreen, pulsing = true;
    }
    row[QStringLiteral("badgeText")] = badgeText;
    row[QStringLiteral("badgeColor")] = colorName(badgeColor);
    row[QStringLiteral("badgeIcon")] = badgeIcon;
    row[QStringLiteral("badgePulsing")] = pulsing;

    QString line1, line2;
    quint32 line1Color = kText;
    if (comingSoon) {
        line1 = QStringLiteral("Bald auf Sendung"), line1Color = kOrange;
        line2 = QStringLiteral("Wir arbeiten daran");
    } else if (maintenance) {
        line1 = QStringLiteral("In Wartung"), line1Color = kOrange;
        line2 = QStringLiteral("Gleich wieder da");
    } else {
        const OptText display = status ? status->display() : std::nullopt;
        line1 = display ? *display : s.tagline();
        line2 = status && status->artist && !status->artist->isEmpty() ? *status->artist : s.genre;
    }
    row[QStringLiteral("line1")] = line1;
    row[QStringLiteral("line1Color")] = colorName(line1Color);
    row[QStringLiteral("line2")] = line2;
    row[QStringLiteral("favourite")] = _service->favouriteId() == s.id;

    QString actionIcon = QStringLiteral("play_arrow");
    quint32 actionColor = kViolet;
    if (comingSoon) {
        actionIcon = QStringLiteral("schedule"), actionColor = kAmber;
    } else if (maintenance) {
        actionIcon = QStringLiteral("build"), actionColor = kOrange;
    } else if (active) {
        actionIcon = QStringLiteral("pause"), actionColor = kPink;
    }
    row[QStringLiteral("actionIcon")] = actionIcon;
    row[QStringLiteral("actionColor")] = colorName(actionColor);
    return row;
}

QVariant PlayerScreenState::_buildSchedule(bool current) const {
    const std::optional<ShowSlot> slot = current ? _service->currentShow() : _service->nextShow();
    if (!slot) return {};
    QVariantMap map;
    map[QStringLiteral("show")] = slot->show;
    const QString line = current ? QString(slot->host + QStringLiteral(" · ") + slot->timeStart +
                                           QStringLiteral(" – ") + slot->timeEnd)
                                 : QString(slot->day + QStringLiteral(" · ") + slot->timeRange() +
                                           QStringLiteral(" · ") + slot->host);
    map[QStringLiteral("line")] = line;
    return map;
}

QVariantList PlayerScreenState::_buildHistory() const {
    const std::optional<Station> station = _current ? _current : _service->selected();
    if (!station) return {};
    QVariantList out;
    const QList<TrackPlay>& entries = _service->historyOf(station->id);
    for (qsizetype i = 0; i < entries.size() && i < 5; ++i) {
        const TrackPlay& track = entries[i];
        const auto seconds =
            std::chrono::duration_cast<std::chrono::seconds>(track.heardFor()).count();
        QVariantMap map;
        map[QStringLiteral("label")] = track.label();
        map[QStringLiteral("heard")] = QString(QStringLiteral("vor ") + QString::number(seconds) +
                                               QStringLiteral("s entdeckt"));
        map[QStringLiteral("shareText")] = track.shareText();
        out << map;
    }
    return out;
}

void PlayerScreenState::_rebuild() {
    if (!_service) return;
    const QList<Station>& stations = _service->stations();

    if (_service->statusesLoaded()) {
        qsizetype live = 0;
        for (const Station& s : stations)
            if (_service->statusOf(s.id)) ++live;
        _liveCountText = QString::number(live) + u'/' + QString::number(stations.size()) +
                         QStringLiteral(" live");
    } else {
        _liveCountText.clear();
    }

    if (_service->loading() && stations.isEmpty())
        _stationArea = QStringLiteral("loading");
    else if (stations.isEmpty())
        _stationArea = QStringLiteral("error");
    else
        _stationArea = QStringLiteral("grid");

    QList<QVariantMap> rows;
    rows.reserve(stations.size());
    for (const Station& s : stations) rows << _buildStationCard(s);
    _cards->setRows(rows);

    _currentShow = _buildSchedule(true);
    _nextShow = _buildSchedule(false);
    _history = _buildHistory();

    _showStatus = _showAudioStatus;
    _serviceReady = _audioServiceReady;
    _statusText = _audioStatusText;
    _statusColor = QColor::fromRgba(_audioStatusColor);

    RadioViewState::_rebuild();
}

void PlayerScreenState::playStationById(const QString& id) {
    _playStationById(id, true);
}

void PlayerScreenState::toggleFavourite(const QString& id) {
    if (_service) _service->toggleFavourite(id);
}

void PlayerScreenState::refresh() {
    haptic(HapticKind::selectionClick);
    if (_service) _service->refresh();
}

void PlayerScreenState::pullRefresh() {
    if (!_service || _refreshing) return;
    _refreshing = true;
    emit refreshingChanged();
    _service->refresh().then(this, [this] {
        _refreshing = false;
        emit refreshingChanged();
    });
}

void PlayerScreenState::retryStations() {
    if (!_service || _retrying) return;
    _retrying = true;
    emit refreshingChanged();
    QPointer<LiveRadioService> service = _service;
    _service->_loadStations().then(this, [this, service] {
        _retrying = false;
        emit refreshingChanged();
        if (service) service->refresh();
    });
}

void PlayerScreenState::copyTrack(const QString& shareText) {
    if (_service) _service->copyTrack(shareText);
}

}  // namespace olvani
