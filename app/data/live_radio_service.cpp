/*
 * Keeps the state of the radio: stations, schedule, live statuses, the selected and the favourite
 * station, and what was heard. start() chains the first loads and then starts a timer that polls
 * the statuses. The requests go through _fetch() to an _apply function, which updates the fields
 * and mostly ends in _notify(), so listeners read the new state through the getters. An answer
 * that cannot be used leaves the earlier data in place. Track history and listener trends are not
 * fetched but built up here from successive polls.
 */
#include "data/live_radio_service.h"

#include "data/http_client.h"
#include "data/local_prefs.h"
#include "data/service_base_url.h"
#include "olvani/build_config.h"

#include <QTimer>

namespace olvani {

Q_LOGGING_CATEGORY(lcData, "olvani.data")

namespace {

const QString favouriteKey = QStringLiteral("favouriteStation");

}  // namespace

LiveRadioService::LiveRadioService(QObject* parent) : LiveRadioService(LiveRadioConfig{}, parent) {}

LiveRadioService::LiveRadioService(LiveRadioConfig config, QObject* parent)
    : QObject(parent), _config(std::move(config)), _http(new HttpClient(this)) {
    _config.apiBaseUrl = serviceBaseUrl(_config.apiBaseUrl, build::apiBaseUrl);
    _config.streamBaseUrl = serviceBaseUrl(_config.streamBaseUrl, build::streamBaseUrl);
    // _now() calls the clock unchecked, so one has to be set. A clock passed in the configuration
    // decides the time of samples, plays and show lookups.
    if (!_config.clock) _config.clock = [] { return QDateTime::currentDateTime(); };
}

LiveRadioService::~LiveRadioService() = default;

QDateTime LiveRadioService::_now() const {
    return _config.clock();
}

void LiveRadioService::_notify() {
    if (!_disposed) emit changed();
}

// The steps run in order because each needs the one before: the favourite has to be known and the
// stations loaded before a selection can be made. Failed requests do not break the chain, since
// the _apply functions log them and return. The timer starts only after the first schedule and
// statuses have been dealt with.
QFuture<void> LiveRadioService::start() {
    return LocalPrefs::get(favouriteKey)
        .then(this,
              [this](OptText favourite) {
                  // toggleFavourite() stores an empty string for no favourite; here it becomes an
                  // unset value again.
                  if (favourite && favourite->isEmpty()) favourite.reset();
                  _favouriteId = favourite;
                  return _loadStations();
              })
        .unwrap()
        .then(this,
              [this] {
                  // The user may have picked a station while the list loaded.
                  if (!_selectedId) _selectedId = _favouriteId ? _favouriteId : _firstPlayableId();
                  QList<QFuture<void>> both{_loadSchedule(), _pollStatuses()};
                  return QtFuture::whenAll(both.begin(), both.end());
              })
        .unwrap()
        .then(this, [this](const QList<QFuture<void>>&) { _startTimer(); });
}

QFuture<void> LiveRadioService::_fetch(const QString& base, const char* path,
                                       std::chrono::milliseconds timeout,
                                       std::function<void(const HttpResult&)> apply) {
    HttpRequestOptions options;
    options.timeout = timeout;
    options.maxBodyBytes = _config.maxBodyBytes;
    // The success codes keep their default, so result.ok() in the _apply functions means status
    // 200. The client is a child of this object, so open requests end with it.
    return _http->get(QUrl(base + QString::fromUtf8(path)), options)
        .then(this, [apply = std::move(apply)](const HttpResult& result) { apply(result); });
}

QFuture<void> LiveRadioService::_loadStations() {
    return _fetch(_config.apiBaseUrl, "/fm/api/stations", _config.stationsTimeout,
                  [this](const HttpResult& result) { _applyStations(result); });
}

void LiveRadioService::_applyStations(const HttpResult& result) {
    if (result.failed()) {
        qCWarning(lcData).noquote() << QStringLiteral("stations error: ") + result.error;
    } else if (result.ok()) {
        StationsDocument doc = readStationsDocument(result.body);
        if (doc.outcome == DocumentOutcome::ok)
            _stations = std::move(doc.stations);
        else
            qCWarning(lcData).noquote() << QStringLiteral("stations error: ") + doc.error;
    } else {
        qCInfo(lcData) << "station list answered with status" << result.status;
    }
    // Cleared after a failure too, so that loading does not seem to go on for ever.
    _loading = false;
    _notify();
}

// Prefers an available station but settles for the first in the list: if none of three is
// available, the first one's id is returned. Unset only for an empty list.
std::optional<QString> LiveRadioService::_firstPlayableId() const {
    for (const Station& s : _stations) {
        if (s.availability == Availability::available) return s.id;
    }
    if (!_stations.isEmpty()) return _stations.first().id;
    return std::nullopt;
}

QFuture<void> LiveRadioService::refresh() {
    QList<QFuture<void>> both{_loadSchedule(), _pollStatuses()};
    return QtFuture::whenAll(both.begin(), both.end()).then([](const QList<QFuture<void>>&) {});
}

QFuture<void> LiveRadioService::_pollStatuses() {
    return _fetch(_config.streamBaseUrl, "/api/stream/statuses", _config.statusesTimeout,
                  [this](const HttpResult& result) { _applyStatuses(result); });
}

// Transport failures and unreadable documents are logged and announced, while another status or a
// document of the wrong kind passes silently. In these cases the last good statuses stay and no
// sample is recorded.
void LiveRadioService::_applyStatuses(const HttpResult& result) {
    if (result.failed()) {
        qCWarning(lcData).noquote() << QStringLiteral("statuses error: ") + result.error;
        _notify();
        return;
    }
    if (!result.ok()) return;  // another status: ignored, nobody is told
    StatusesDocument doc = readStatusesDocument(result.body);
    switch (doc.outcome) {
        case DocumentOutcome::wrongKind:
            return;
        case DocumentOutcome::error:
            qCWarning(lcData).noquote() << QStringLiteral("statuses error: ") + doc.error;
            _notify();
            return;
        case DocumentOutcome::ok:
            break;
    }
    // Replaced before the two recorders run, as both read the new statuses from this field.
    _statuses = std::move(doc.statuses);
    _statusesLoaded = true;
    _recordTrend();
    _recordHistory();
    _notify();
}

// Adds one sample per poll for each station that has a status, oldest first. Stations without one
// get no sample, so their trend has a gap rather than a zero.
void LiveRadioService::_recordTrend() {
    const QDateTime now = _now();
    for (const auto& [id, status] : _statuses.entries()) {
        if (!status) continue;
        QList<ListenerSample>& samples = _trend[id];
        samples.append({now, status->listeners});
        // Drops from the front, where the oldest samples are.
        if (samples.size() > trendCap) samples.remove(0, samples.size() - trendCap);
    }
}

// Records only what the user can have heard: the selected station, and only while playing. Plays
// are noticed at polls, so the times are those of the polls, not the true start of a song.
void LiveRadioService::_recordHistory() {
    if (!_isPlaying) return;
    if (!_selectedId) return;
    const LiveStatus* status = _statuses.find(*_selectedId);
    if (!status) return;
    // The stream title serves only when the title is unset; a title that is set but blank ends the
    // recording below.
    const OptText& candidate = status->title ? status->title : status->streamTitle;
    if (!candidate) return;
    const QString title = candidate->trimmed();
    if (title.isEmpty() || isJunk(title) || title.startsWith(QStringLiteral("http"))) return;

    QList<TrackPlay>& list = _history[*_selectedId];
    const QDateTime now = _now();
    const QString key = TrackPlay::keyOf(status->artist, title);
    // Only the newest entry is compared. Polls that give A, A, B, A leave three entries, newest
    // first: A, B, A, and the second A merely moved the lastHeard of the oldest.
    if (!list.isEmpty() && list.first().key() == key) {
        list.first().lastHeard = now;
        return;
    }
    list.prepend(TrackPlay{status->artist, title, now, now});
    // The list is newest first, so shortening it drops the oldest plays.
    if (list.size() > historyCap) list.resize(historyCap);
}

void LiveRadioService::_stopTimer() {
    if (!_pollTimer) return;
    _pollTimer->stop();
    // Deleted later, so that the timer object stays valid while the current event is handled.
    // Clearing the pointer makes pollTimerActive() false at once.
    _pollTimer->deleteLater();
    _pollTimer = nullptr;
}

// Stops the old timer first, so there is never more than one, even when resumePolling() ran before
// start() got here. A pause or a dispose() during the first loads is respected too.
void LiveRadioService::_startTimer() {
    _stopTimer();
    if (_pollingPaused || _disposed) return;
    _pollTimer = new QTimer(this);
    _pollTimer->setInterval(_config.pollPeriod);
    connect(_pollTimer, &QTimer::timeout, this, [this] {
        if (!_pollingPaused) _pollStatuses();
    });
    _pollTimer->start();
}

bool LiveRadioService::pollTimerActive() const {
    return _pollTimer && _pollTimer->isActive();
}

void LiveRadioService::pausePolling() {
    if (_pollingPaused) return;
    _pollingPaused = true;
    _stopTimer();
}

// The new timer first fires after a full period, so a poll is sent at once to replace statuses
// that aged during the pause.
void LiveRadioService::resumePolling() {
    if (!_pollingPaused) return;
    _pollingPaused = false;
    _startTimer();
    _pollStatuses();
}

// The id is taken as given, without a look at the station list. Choosing the same station again
// signals nothing.
void LiveRadioService::select(const QString& id) {
    if (_selectedId == id) return;
    _selectedId = id;
    _notify();
}

// There is one favourite at most. With "a" set, toggling "a" clears it and toggling "b" replaces
// it. Listeners hear of it before the value is stored; the future tells when storing is done.
QFuture<void> LiveRadioService::toggleFavourite(const QString& id) {
    if (_favouriteId == id)
        _favouriteId.reset();
    else
        _favouriteId = id;
    _notify();
    return LocalPrefs::set(favouriteKey, _favouriteId.value_or(QString()));
}

// Replies still under way may update the fields afterwards, but _notify() stays silent and
// _startTimer() starts nothing, even if start() has yet to finish.
void LiveRadioService::dispose() {
    _disposed = true;
    _stopTimer();
    disconnect(this, &LiveRadioService::changed, nullptr, nullptr);
}

QFuture<void> LiveRadioService::_loadSchedule() {
    return _fetch(_config.apiBaseUrl, "/fm/api/schedule", _config.scheduleTimeout,
                  [this](const HttpResult& result) { _applySchedule(result); });
}

// Signals in every case, also when the earlier schedule stays. Only transport failures and
// unreadable documents are logged.
void LiveRadioService::_applySchedule(const HttpResult& result) {
    if (result.failed()) {
        qCWarning(lcData).noquote() << QStringLiteral("schedule error: ") + result.error;
    } else if (result.ok()) {
        ScheduleDocument doc = readScheduleDocument(result.body);
        if (doc.outcome == DocumentOutcome::ok)
            _schedule = std::move(doc.schedule);
        else if (doc.outcome == DocumentOutcome::error)
            qCWarning(lcData).noquote() << QStringLiteral("schedule error: ") + doc.error;
    }
    _notify();
}

// Returns a copy, which stays valid when a later load replaces the list.
std::optional<Station> LiveRadioService::stationById(const OptText& id) const {
    if (!id) return std::nullopt;
    for (const Station& s : _stations) {
        if (s.id == *id) return s;
    }
    return std::nullopt;
}

std::optional<LiveStatus> LiveRadioService::statusOf(const OptText& id) const {
    if (!id) return std::nullopt;
    const LiveStatus* status = _statuses.find(*id);
    return status ? std::optional<LiveStatus>(*status) : std::nullopt;
}

qint64 LiveRadioService::totalListeners() const {
    qint64 total = 0;
    for (const auto& entry : _statuses.entries()) {
        // Stations listed without a status add nothing.
        if (entry.second) total += entry.second->listeners;
    }
    return total;
}

// Returns a reference into the stored plays, or to a shared empty list for an unset or unknown id.
// Later polls change the stored list, so callers that need a fixed state have to copy it.
const QList<TrackPlay>& LiveRadioService::historyOf(const OptText& id) const {
    static const QList<TrackPlay> none;
    if (!id) return none;
    const auto it = _history.constFind(*id);
    return it == _history.constEnd() ? none : *it;
}

const QList<ListenerSample>& LiveRadioService::trendOf(const OptText& id) const {
    static const QList<ListenerSample> none;
    if (!id) return none;
    const auto it = _trend.constFind(*id);
    return it == _trend.constEnd() ? none : *it;
}

std::optional<ShowSlot> LiveRadioService::currentShow() const {
    // The schedule is looked up by the minute of the week, so the result follows the clock without
    // a new load.
    return currentShowAt(_schedule, weekMinuteOf(_now()));
}

std::optional<ShowSlot> LiveRadioService::nextShow() const {
    if (_schedule.isEmpty()) return std::nullopt;
    return nextShowAt(_schedule, weekMinuteOf(_now()));
}

}  // namespace olvani
