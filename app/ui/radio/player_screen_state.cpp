/*
 * Turns the service's stations, statuses, schedule and track history into ready-made values for
 * the radio tab. _rebuild() does this in one pass whenever the session or service notifies, stores
 * the results in members and signals once at the end. initState() has the base class connect those
 * notifications before it starts the session. Pull-to-refresh and retry each hold a flag that
 * blocks a second run until the first one's future has finished.
 */
#include "ui/radio/player_screen_state.h"

#include "core/reminders.h"
#include "playback/network_watch.h"
#include "ui/radio/copy_track.h"
#include "ui/shared/haptics.h"
#include "ui/ui_log.h"

namespace olvani {

// The model is created once and owned through its parent. QML reads the pointer as CONSTANT, so
// later updates replace its rows, not the model.
PlayerScreenState::PlayerScreenState(QObject* parent)
    : RadioViewState(parent), _cards(new StationCardModel(this)) {}

// The widest limit is tested first, as a wide list passes both tests: 1100 gives 4 columns, 1049
// gives 3, 699 gives 2.
int PlayerScreenState::columnsFor(double width) {
    if (width >= 1050) return 4;
    if (width >= 700) return 3;
    return 2;
}

// The base call comes first: it connects the service's changed signal, so what start() sets off
// already reaches _rebuild().
void PlayerScreenState::initState() {
    RadioViewState::initState();
    _session->start();
    // A start without network shows the error block; the list loads once the network is back.
    if (NetworkWatch* watch = NetworkWatch::instance())
        connect(watch, &NetworkWatch::networkBack, this, [this] {
            // With the grid shown or a load still under way there is nothing to repair, so the
            // signal is ignored.
            if (_stationArea != StationArea::Error) return;
            qCInfo(lcUi) << "the network is back: loading the station list again";
            retryStations();
        });
}

QString PlayerScreenState::headerBadgeText() const {
    return QStringLiteral("LIVE · ") +
           QString::number(service() ? service()->totalListeners() : qint64(0));
}

// Returns an invalid QVariant without a slot, which QML sees as undefined. It uses service()
// untested, so call it only after the null check in _rebuild().
QVariant PlayerScreenState::_buildSchedule(bool current) const {
    const std::optional<ShowSlot> slot = current ? service()->currentShow() : service()->nextShow();
    if (!slot) return {};
    QVariantMap map;
    map[QStringLiteral("show")] = slot->show;
    map[QStringLiteral("key")] = Reminder::keyOf(*slot);  // what its bell sets
    // Both branches are wrapped in QString because with QStringBuilder each concatenation has its
    // own type, and the conditional operator needs a common one. Only the next show's line names
    // the day.
    const QString line = current ? QString(slot->host + QStringLiteral(" · ") + slot->timeStart +
                                           QStringLiteral(" – ") + slot->timeEnd)
                                 : QString(slot->day + QStringLiteral(" · ") + slot->timeRange() +
                                           QStringLiteral(" · ") + slot->host);
    map[QStringLiteral("line")] = line;
    return map;
}

// Takes at most the first five entries of the selected station; without a selection the list is
// empty.
QVariantList PlayerScreenState::_buildHistory() const {
    const std::optional<Station> station = current();
    if (!station) return {};
    QVariantList out;
    const QList<TrackPlay>& entries = service()->historyOf(station->id);
    for (qsizetype i = 0; i < entries.size() && i < 5; ++i) {
        const TrackPlay& track = entries[i];
        // The cast drops fractions, so 59.9 s reads "vor 59s entdeckt". The text is fixed here and
        // does not age until the next rebuild.
        const auto seconds =
            std::chrono::duration_cast<std::chrono::seconds>(track.heardFor()).count();
        QVariantMap map;
        map[QStringLiteral("label")] = track.label();
        map[QStringLiteral("heard")] = QString(QStringLiteral("vor ") + QString::number(seconds) +
                                               QStringLiteral("s entdeckt"));
        map[QStringLiteral("shareText")] = track.shareText();
        // A track without an artist yields an empty string, so QML gets a string in either case.
        map[QStringLiteral("artist")] = track.artist.value_or(QString());
        map[QStringLiteral("title")] = track.title;
        out << map;
    }
    return out;
}

// Without a service it returns before the base call, so the old values stay and no signal goes
// out.
void PlayerScreenState::_rebuild() {
    LiveRadioService* service = this->service();
    if (!service) return;
    const QList<Station>& stations = service->stations();

    // A station counts as live when it has a status: 7 of 12 gives "7/12 live". Before the
    // statuses are loaded a count would read as 0, so the text stays empty instead.
    if (service->statusesLoaded()) {
        qsizetype live = 0;
        for (const Station& s : stations)
            if (service->statusOf(s.id)) ++live;
        _liveCountText = QString::number(live) + u'/' + QString::number(stations.size()) +
                         QStringLiteral(" live");
    } else {
        _liveCountText.clear();
    }

    // Loading shows only while the list is empty; reloading with 12 stations already there keeps
    // the grid. An empty list with no load running counts as an error.
    if (service->loading() && stations.isEmpty())
        _stationArea = StationArea::Loading;
    else if (stations.isEmpty())
        _stationArea = StationArea::Error;
    else
        _stationArea = StationArea::Grid;

    // Gathered once, so that all cards of one rebuild agree on the selection, favourite and play
    // state.
    const StationCardContext context{service->selectedId(), service->favouriteId(), playState(),
                                     service->statusesLoaded()};
    QList<StationCardRow> rows;
    rows.reserve(stations.size());
    for (const Station& s : stations) rows << buildStationCard(s, service->statusOf(s.id), context);
    _cards->setRows(rows);

    _currentShow = _buildSchedule(true);
    _nextShow = _buildSchedule(false);
    _history = _buildHistory();

    // Must stay last: the base emits viewChanged, and bindings then read the members set above.
    RadioViewState::_rebuild();
}

// The result can be dropped, since the base class shows the toast for an unavailable station
// itself.
void PlayerScreenState::playStationById(const QString& id) {
    _playStationById(id, true);
}

void PlayerScreenState::toggleFavourite(const QString& id) {
    if (service()) service()->toggleFavourite(id);
}

// Leaves `refreshing` alone, so a tap on the button does not show the pull indicator.
void PlayerScreenState::refresh() {
    haptic(HapticKind::selectionClick);
    if (service()) service()->refresh();
}

// A second pull during a running refresh is ignored. The continuation is tied to this object, so
// it does not run once the state is destroyed.
void PlayerScreenState::pullRefresh() {
    if (!service() || _refreshing) return;
    _refreshing = true;
    emit refreshingChanged();
    service()->refresh().then(this, [this] {
        _refreshing = false;
        emit refreshingChanged();
    });
}

// Has its own flag, apart from `_refreshing`, though both properties share one signal.
void PlayerScreenState::retryStations() {
    if (!service() || _retrying) return;
    _retrying = true;
    emit refreshingChanged();
    // The service may be destroyed while the list loads, hence the QPointer and the test before
    // refresh().
    QPointer<LiveRadioService> service = this->service();
    service->_loadStations().then(this, [this, service] {
        _retrying = false;
        emit refreshingChanged();
        if (service) service->refresh();
    });
}

void PlayerScreenState::copyTrack(const QString& shareText) {
    // The namespace is needed: an unqualified call would find this method again and recurse
    // without end.
    olvani::copyTrack(shareText);
}

}  // namespace olvani
