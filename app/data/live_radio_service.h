// The one source of live radio data for the screens: the station list, the
// live status of every stream (polled every 15 s), the selected and favourite
// station, track history, listener trends and the broadcast schedule. The
// service notifies (`changed`) after every change; the view states read it
// through the typed accessors and hand the views what they show.
#pragma once

#include "core/documents.h"
#include "core/live_data.h"
#include "core/schedule.h"

#include <QDateTime>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QLoggingCategory>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

class QTimer;

namespace olvani {

Q_DECLARE_LOGGING_CATEGORY(lcData)

class HttpClient;
struct HttpResult;

struct LiveRadioConfig {
    QString apiBaseUrl;     // empty: the build constant
    QString streamBaseUrl;  // empty: the build constant
    std::chrono::milliseconds stationsTimeout{10'000};
    std::chrono::milliseconds scheduleTimeout{10'000};
    std::chrono::milliseconds statusesTimeout{8'000};
    std::chrono::milliseconds pollPeriod{15'000};
    qint64 maxBodyBytes = 8 * 1024 * 1024;
    std::function<QDateTime()> clock;  // local wall-clock time; empty: the system clock
};

class LiveRadioService : public QObject {
    Q_OBJECT

public:
    explicit LiveRadioService(QObject* parent = nullptr);
    explicit LiveRadioService(LiveRadioConfig config, QObject* parent = nullptr);
    ~LiveRadioService() override;

    // Whether playback shows as playing on the radio tab, which keeps it current;
    // tracks are recorded in the history only while it is true.
    bool isPlaying() const { return _isPlaying; }
    void setIsPlaying(bool playing) { _isPlaying = playing; }

    QFuture<void> start();
    QFuture<void> _loadStations();
    QFuture<void> refresh();
    void pausePolling();
    void resumePolling();
    void select(const QString& id);
    QFuture<void> toggleFavourite(const QString& id);
    void dispose();

    std::optional<Station> stationById(const OptText& id) const;
    std::optional<LiveStatus> statusOf(const OptText& id) const;
    std::optional<Station> selected() const { return stationById(_selectedId); }
    qint64 totalListeners() const;

    const QList<Station>& stations() const { return _stations; }
    const StatusMap& statuses() const { return _statuses; }
    const QList<ShowSlot>& schedule() const { return _schedule; }
    OptText selectedId() const { return _selectedId; }
    OptText favouriteId() const { return _favouriteId; }
    bool loading() const { return _loading; }
    bool statusesLoaded() const { return _statusesLoaded; }
    bool disposed() const { return _disposed; }
    bool pollingPaused() const { return _pollingPaused; }
    bool pollTimerActive() const;

    const QList<TrackPlay>& historyOf(const OptText& id) const;
    const QList<ListenerSample>& trendOf(const OptText& id) const;
    std::optional<ShowSlot> currentShow() const;
    std::optional<ShowSlot> nextShow() const;

signals:
    void changed();

private:
    friend class LiveRadioServiceProbe;  // the benchmark drives one poll's processing

    std::optional<QString> _firstPlayableId() const;
    QFuture<void> _pollStatuses();
    QFuture<void> _loadSchedule();
    // GETs `path` below `base` within `timeout` and hands the result to `apply`.
    QFuture<void> _fetch(const QString& base, const char* path, std::chrono::milliseconds timeout,
                         std::function<void(const HttpResult&)> apply);
    void _startTimer();
    void _stopTimer();
    void _applyStations(const HttpResult& result);
    void _applySchedule(const HttpResult& result);
    void _applyStatuses(const HttpResult& result);
    void _recordTrend();
    void _recordHistory();
    void _notify();
    QDateTime _now() const;

    LiveRadioConfig _config;
    HttpClient* _http;
    QTimer* _pollTimer = nullptr;
    bool _isPlaying = false;
    bool _disposed = false;
    bool _pollingPaused = false;
    QList<Station> _stations;
    StatusMap _statuses;
    QList<ShowSlot> _schedule;
    QHash<QString, QList<TrackPlay>> _history;
    QHash<QString, QList<ListenerSample>> _trend;
    OptText _selectedId;
    OptText _favouriteId;
    bool _loading = true;
    bool _statusesLoaded = false;
};

inline constexpr qsizetype historyCap = 40;
inline constexpr qsizetype trendCap = 80;

}  // namespace olvani
