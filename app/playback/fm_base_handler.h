// FmBaseHandler: owns the one audio player of the process, plays a station's
// stream and publishes what is playing and how playback stands. Keeping the stream
// alive (reconnects with back-off, probing a lost station, interruptions, sleep,
// resuming) lives beside it in stream_resilience.cpp.
#pragma once

#include "core/live_data.h"
#include "playback/app_lifecycle.h"
#include "playback/audio_player.h"
#include "playback/audio_session.h"
#include "playback/base_audio_handler.h"
#include "playback/reconnect_status.h"
#include "playback/stream_probe.h"

#include <QDateTime>
#include <QFuture>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

namespace olvani {

class FmBaseHandler : public BaseAudioHandler {
    Q_OBJECT
    // A reconnect under way: the stream was lost (or never came) while the listener wants it.
    Q_PROPERTY(bool reconnecting READ reconnecting NOTIFY reconnectStateChanged)
    // Waiting out the back-off until nextReconnectAt; otherwise an attempt runs.
    Q_PROPERTY(bool reconnectWaiting READ reconnectWaiting NOTIFY reconnectStateChanged)
    Q_PROPERTY(int reconnectAttempt READ reconnectAttempt NOTIFY reconnectStateChanged)
    Q_PROPERTY(QDateTime nextReconnectAt READ nextReconnectAt NOTIFY reconnectStateChanged)
    Q_PROPERTY(olvani::StreamFault reconnectCause READ reconnectCause NOTIFY reconnectStateChanged)
    // What the screens say about it (reconnectText), counting down each second.
    Q_PROPERTY(QString reconnectText READ reconnectText NOTIFY reconnectTextChanged)
    // The listener wants audio and has heard none for a while.
    Q_PROPERTY(bool silent READ silent NOTIFY silentChanged)
public:
    // How long wanted audio may stay away before the handler calls it silence (the
    // desktop's media controls then show it as paused).
    static constexpr std::chrono::milliseconds kSilenceGrace{1500};
    // A lost station that could not be reached is asked whether it is back this often
    // between the attempts, and after ten minutes half as often (both divide every
    // back-off delay from 4 s on).
    static constexpr std::chrono::milliseconds kProbeInterval{2000};
    static constexpr std::chrono::milliseconds kSlowProbeInterval{4000};
    static constexpr std::chrono::minutes kSlowProbingAfter{10};

    explicit FmBaseHandler(QObject* parent = nullptr);
    ~FmBaseHandler() override;

    AudioPlayer* player() const { return _player; }

    // The listener wants audio; screens set it before they issue a command.
    bool wantPlaying = false;
    // Playback as the listener sees it: audio plays, or the listener wants it and the
    // player is connecting, buffering or waiting to reconnect. What pausing acts on.
    bool playbackActive() const { return wantPlaying || _player->playing(); }

    // Completes when the start has finished; a failed start is logged, never thrown.
    QFuture<void> playStation(const Station& station);
    // The desktop's play button: resumes the station played last; while playback is active
    // it changes nothing. Before the first station it asks for one (stationWanted).
    QFuture<void> play() override;
    QFuture<void> pause() override;
    QFuture<void> stop() override;
    QFuture<void> setVolume(double volume);
    void updateNowPlaying(const OptText& title, const OptText& artist);

    // The station of the last playStation, if any.
    const std::optional<Station>& station() const { return _station; }

    // The desktop's Next and Previous: the handler knows no station list, so it asks the
    // screens for the neighbouring station (stationStepWanted).
    void skipToNext();
    void skipToPrevious();
    // Whether Next and Previous can lead anywhere; the screens set it once stations are
    // loaded.
    bool canSkip() const { return _canSkip; }
    void setCanSkip(bool canSkip);

    // The network came back: a reconnect waiting out its back-off runs now.
    void reconnectNow();
    // The stream server lists `stationId` as live (the status poll): when the handler is
    // waiting to reconnect to that station because it could not be reached, it does now.
    void streamReportedLive(const QString& stationId);

    const ReconnectStatus& reconnectStatus() const { return _reconnect; }
    bool reconnecting() const { return _reconnect.active; }
    bool reconnectWaiting() const { return _reconnect.waiting; }
    int reconnectAttempt() const { return _reconnect.attempt; }
    QDateTime nextReconnectAt() const { return _reconnect.nextAttemptAt; }
    StreamFault reconnectCause() const { return _reconnect.cause; }
    QString reconnectText() const { return olvani::reconnectText(_reconnect, clock()); }
    bool silent() const { return _silent; }
    // Questions asked of the stream server while the station was out of reach.
    int probesAsked() const { return _probe->asked(); }

    // Local time as the resume logic reads it; tests set their own clock.
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };
    // Multiplies the back-off delays (1, 2, 4 ... 32 s at 1.0); tests shorten or stretch them.
    double reconnectDelayScale = 1.0;
    // Multiplies the probe intervals; tests stretch them to keep probes out of their way.
    double probeIntervalScale = 1.0;
    // How long wanted audio may stay away before it counts as silence; tests change it.
    std::chrono::milliseconds silenceGrace = kSilenceGrace;

    // The reconnect timer (none before the first reconnect was scheduled) and its state.
    QTimer* reconnectTimer() const { return _reconnectTimer; }
    int reconnectAttempts() const { return _reconnectAttempts; }
    bool resumePending() const { return _resumeAfterInterruption; }
    std::optional<QDateTime> interruptedAt() const { return _interruptedAt; }

signals:
    // A reconnect was scheduled as attempt `attempt`, `seconds` of back-off away.
    void reconnectScheduled(int attempt, int seconds);
    // wantPlaying changed, as seen by the handler's own commands and player events.
    void wantPlayingChanged(bool wantPlaying);
    // The desktop asked to play before any station was played; the screens answer
    // with the station they show as selected.
    void stationWanted();
    // The desktop asked for the next (+1) or previous (-1) station in the list.
    void stationStepWanted(int direction);
    void canSkipChanged(bool canSkip);
    void reconnectStateChanged();
    void reconnectTextChanged();
    void silentChanged(bool silent);

private:
    // The network logo: the stream server's base URL followed by "/fm-logo.png".
    static const QUrl& _artUri();

    QFuture<void> _start(const QString& url);
    void _publishMediaItem(const QString& artist, const QString& title);
    PlaybackState _stateNow() const;
    void _onPlayerState(PlayerState state);

    // Keeping the stream alive (reconnects, interruptions, resuming).
    void _scheduleReconnect();
    QFuture<void> _attachSessionHandlers();
    void _watchForDropouts();
    void _onReconnectTimer();
    void _onAppResumed();
    QFuture<void> _resumeInterrupted();
    void _onInterruption(InterruptionEvent event);
    void _onBecomingNoisy();
    void _onSystemSleep(bool sleeping);
    void _announceWantPlaying();
    // Reconnect state, probing and silence (stream_resilience.cpp).
    void _onStartFailed(quint64 number, int code, const QString& error);
    void _setReconnect(const ReconnectStatus& status);
    void _endReconnect();
    void _cancelReconnect();
    void _scheduleProbe();
    void _onProbeAnswer(bool there, const QString& detail);
    void _updateSilence();

    AudioPlayer* _player;
    OptText _streamUrl;
    OptText _loadedUrl;
    std::optional<Station> _station;
    bool _starting = false;
    bool _resumeAfterInterruption = false;
    std::optional<QDateTime> _interruptedAt;
    QPointer<QTimer> _reconnectTimer;
    int _reconnectAttempts = 0;
    std::optional<ProcessingState> _lastProcessingState;
    bool _announcedWantPlaying = false;
    // When the system last went to sleep; none while it is awake.
    std::optional<QDateTime> _sleptAt;
    bool _canSkip = false;
    AppLifecycleListener* _lifecycleListener = nullptr;
    // Each start has a number; only the newest one's end clears _starting.
    quint64 _startNumber = 0;
    ReconnectStatus _reconnect;
    QTimer* _countdown = nullptr;  // ticks each second while waiting, for reconnectText
    std::optional<QDateTime> _outageSince;
    StreamProbe* _probe = nullptr;
    QTimer* _probeTimer = nullptr;
    QTimer* _silenceTimer = nullptr;
    bool _silent = false;
    bool _heardStation = false;  // sound came since the station was chosen
};

// Created by the background audio service through its factory; registered with it.
class OlvaniAudioHandler : public FmBaseHandler {
    Q_OBJECT
public:
    using FmBaseHandler::FmBaseHandler;
};

// Created directly when the background audio service is unavailable.
class SimpleAudioHandler : public FmBaseHandler {
    Q_OBJECT
public:
    using FmBaseHandler::FmBaseHandler;
};

}  // namespace olvani
