/*
 * Builds what the radio tab shows and carries out its taps. initState() starts the service and
 * watches for the network; _rebuild() reads the service and the inherited play state and derives
 * the count text, the area, the card rows, the schedule and the history in one pass, so they fit
 * each other. Two flags, one for pull-to-refresh and one for the retry, keep a second request of
 * the same kind from starting while the first runs.
 */
#include "ui/player_screen_state.h"

#include "playback/network_watch.h"
#include "ui/copy_track.h"
#include "ui/haptics.h"
#include "ui/ui_log.h"

namespace olvani {

PlayerScreenState::PlayerScreenState(QObject* parent)
    : RadioViewState(parent), _cards(new StationCardModel(this)) {}

int PlayerScreenState::columnsFor(double width) {
    // Each limit belongs to the wider layout: 699 gives 2 columns, 700 gives 3 and 1050 gives 4.
    if (width >= 1050) return 4;
    if (width >= 700) return 3;
    return 2;
}

void PlayerScreenState::initState() {
    RadioViewState::initState();
    _service->start();
    // A start without network shows the error block; the list loads once the network is back.
    if (NetworkWatch* watch = NetworkWatch::instance())
        connect(watch, &NetworkWatch::networkBack, this, [this] {
            // Only the error block needs this; a list that is shown or still loading is left
            // alone.
            if (_stationArea != StationArea::Error) return;
            qCInfo(lcUi) << "the network is back: loading the station list again";
            retryStations();
        });
}

void PlayerScreenState::_onSubscribed(FmBaseHandler* handler) {
    if (_stationWantedSub) disconnect(_stationWantedSub);
    _stationWantedSub = {};
    if (!handler) return;
    // The station to play is the service's selected one; without a selection nothing starts.
    _stationWantedSub = connect(handler, &FmBaseHandler::stationWanted, this, [this] {
        if (const OptText id = _service ? _service->selectedId() : std::nullopt)
            _playStationById(*id, false);
    });
}

QString PlayerScreenState::headerBadgeText() const {
    return QStringLiteral("LIVE · ") +
           QString::number(_service ? _service->totalListeners() : qint64(0));
}

QVariant PlayerScreenState::_buildSchedule(bool current) const {
    const std::optional<ShowSlot> slot = current ? _service->currentShow() : _service->nextShow();
    // An invalid QVariant tells the view that there is no slot. Otherwise the current show's line
    // reads host · start – end, while the next show's line starts with the day and ends with the
    // host.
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
    // At most the first five entries, in the service's order.
    for (qsizetype i = 0; i < entries.size() && i < 5; ++i) {
        const TrackPlay& track = entries[i];
        // The cast cuts off fractions: 59.9 seconds read as "vor 59s entdeckt".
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

    // Eight stations of which three have a status give "3/8 live". Before the statuses are loaded
    // the text stays empty, since "0/8 live" would claim that no station is on air.
    if (_service->statusesLoaded()) {
        qsizetype live = 0;
        for (const Station& s : stations)
            if (_service->statusOf(s.id)) ++live;
        _liveCountText = QString::number(live) + u'/' + QString::number(stations.size()) +
                         QStringLiteral(" live");
    } else {
        _liveCountText.clear();
    }

    // Loading shows only while the list is empty, so a reload keeps the grid on screen. Empty and
    // no longer loading is the error case.
    if (_service->loading() && stations.isEmpty())
        _stationArea = StationArea::Loading;
    else if (stations.isEmpty())
        _stationArea = StationArea::Error;
    else
        _stationArea = StationArea::Grid;

    const StationCardContext context{_service->selectedId(), _service->favouriteId(), _playState,
                                     _service->statusesLoaded()};
    QList<StationCardRow> rows;
    rows.reserve(stations.size());
    for (const Station& s : stations)
        rows << buildStationCard(s, _service->statusOf(s.id), context);
    _cards->setRows(rows);

    _currentShow = _buildSchedule(true);
    _nextShow = _buildSchedule(false);
    _history = _buildHistory();
    // The service records the heard tracks while the tab shows playback as playing.
    _service->setIsPlaying(_playState == PlayState::playing);

    // The base class runs last, when the values this class adds are already fresh.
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
    // With this object as context, the continuation runs in its thread and is dropped if the
    // object dies first.
    _service->refresh().then(this, [this] {
        _refreshing = false;
        emit refreshingChanged();
    });
}

void PlayerScreenState::retryStations() {
    if (!_service || _retrying) return;
    _retrying = true;
    emit refreshingChanged();
    // The service can be gone by the time the list has loaded; the guarded pointer is then null
    // and the refresh is skipped.
    QPointer<LiveRadioService> service = _service;
    _service->_loadStations().then(this, [this, service] {
        _retrying = false;
        emit refreshingChanged();
        if (service) service->refresh();
    });
}

void PlayerScreenState::copyTrack(const QString& shareText) {
    olvani::copyTrack(shareText);
}

}  // namespace olvani
