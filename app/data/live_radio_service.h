// The one source of live radio data for the screens: the station list, the
// live status of every stream (polled every 15 s), the selected and favourite
// station, track history, listener trends and the broadcast schedule. The
// service notifies (`changed`) after every change; QML binds to the properties
// below, C++ views use the typed accessors.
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
#include <QVariant>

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
    // Maps as described at stationData(), statusData(), showData().
    Q_PROPERTY(QVariantList stations READ stationList NOTIFY changed)
    Q_PROPERTY(QVariantMap statuses READ statusMap NOTIFY changed)
    Q_PROPERTY(QString selectedId READ selectedIdText NOTIFY changed)
    Q_PROPERTY(QString favouriteId READ favouriteIdText NOTIFY changed)
    Q_PROPERTY(QVariant selected READ selectedData NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool statusesLoaded READ statusesLoaded NOTIFY changed)
    Q_PROPERTY(qint64 totalListeners READ totalListeners NOTIFY changed)
    Q_PROPERTY(int liveStationCount READ liveStationCount NOTIFY changed)
    Q_PROPERTY(QVariant currentShow READ currentShowData NOTIFY changed)
    Q_PROPERTY(QVariant nextShow READ nextShowData NOTIFY changed)

public:
    static inline const QString trackCopiedText =
        QStringLiteral("Titel kopiert – jetzt einfügen und teilen");

    explicit LiveRadioService(QObject* parent = nullptr);
    explicit LiveRadioService(LiveRadioConfig config, QObject* parent = nullptr);
    ~LiveRadioService() override;

    // Installed by the radio tab: whether playback shows as playing.
    std::function<bool()> isPlaying;

    QFuture<void> start();
    QFuture<void> _loadStations();
    QFuture<void> refresh();
    Q_INVOKABLE void pausePolling();
    Q_INVOKABLE void resumePolling();
    Q_INVOKABLE void select(const QString& id);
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

    // Puts `text` on the clipboard and emits trackCopied with the confirmation.
    Q_INVOKABLE bool copyTrack(const QString& text);

    // --- for QML ---
    // Fire-and-forget forms of the asynchronous operations; refreshFinished
    // follows every refresh.
    Q_INVOKABLE void startService() { start(); }
    Q_INVOKABLE void refreshNow() { refresh(); }
    Q_INVOKABLE void reloadStations() { _loadStations(); }
    Q_INVOKABLE void toggleFavouriteStation(const QString& id) { toggleFavourite(id); }
    // {id, name, genre, availability ("available", "comingSoon", "maintenance",
    // "unknown"), streamUrl, tagline}, or undefined.
    Q_INVOKABLE QVariant stationData(const QString& id) const;
    // {streamTitle, artist, title (string or null), display, formatLabel,
    // listeners, listenersPeak, bitrate, samplerate, channels, serverType}, or
    // undefined when the station has no status.
    Q_INVOKABLE QVariant statusData(const QString& id) const;
    // Newest first: {artist, title, label, shareText, firstHeard, lastHeard, heardForSeconds}.
    Q_INVOKABLE QVariantList historyData(const QString& id) const;
    // Oldest first: {time, listeners}.
    Q_INVOKABLE QVariantList trendData(const QString& id) const;
    // Listener counts only, oldest first, for the sparkline.
    Q_INVOKABLE QVariantList trendValues(const QString& id) const;

    QVariantList stationList() const;
    QVariantMap statusMap() const;
    QString selectedIdText() const { return _selectedId.value_or(QString()); }
    QString favouriteIdText() const { return _favouriteId.value_or(QString()); }
    QVariant selectedData() const;
    int liveStationCount() const;
    QVariant currentShowData() const;
    QVariant nextShowData() const;

signals:
    void changed();
    void refreshFinished();
    void trackCopied(const QString& message);

private:
    friend class LiveRadioServiceProbe;  // the benchmark drives one poll's processing

    std::optional<QString> _firstPlayableId() const;
    QFuture<void> _pollStatuses();
    QFuture<void> _loadSchedule();
    void _startTimer();
    void _applyStatuses(const HttpResult& result);
    void _recordTrend();
    void _recordHistory();
    void _notify();
    QDateTime _now() const;
    QString _url(const QString& base, const char* path) const;

    LiveRadioConfig _config;
    HttpClient* _http;
    QTimer* _pollTimer = nullptr;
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
