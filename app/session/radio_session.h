// The radio session: one place for what plays and what the listener wants. It
// owns the live-data service and holds the one audio handler; the selected
// station is the service's, the play intent the handler's wantPlaying, and the
// PlayState every radio screen shows is mapped here once from the player's
// state. It answers play, pause, stop, next, previous, a station by id and the
// volume for every caller: the station cards, the mini players, the now-playing
// sheet, the tuner, the keyboard and the desktop's media controls (which reach it
// through the handler's signals, never through a view). The view states format
// what their screen shows from it; they hold no copy of it.
#pragma once

#include "core/live_data.h"
#include "data/live_radio_service.h"
#include "session/play_state.h"
#include "session/sleep_timer.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <optional>

namespace olvani {

class FmBaseHandler;

class RadioSession : public QObject {
    Q_OBJECT
    Q_PROPERTY(olvani::LiveRadioService* service READ service CONSTANT)
    Q_PROPERTY(olvani::PlayState playState READ playState NOTIFY playStateChanged)
    Q_PROPERTY(double volume READ volume NOTIFY volumeChanged)
    // The sleep timer start-up attached; null without one.
    Q_PROPERTY(olvani::SleepTimer* sleepTimer READ sleepTimer CONSTANT)
    // "Sender vorladen": a station the listener is about to start is connected ahead
    // (approachStation). Kept with the preferences; on unless the listener turned it off.
    Q_PROPERTY(bool preconnectEnabled READ preconnectEnabled WRITE setPreconnectEnabled NOTIFY
                   preconnectEnabledChanged)
public:
    // What became of a command that needs a station.
    enum class Outcome {
        done,
        noStation,     // no station with that id, or none selected
        notAvailable,  // the station cannot be played now (coming soon, maintenance, unknown)
    };

    // `handler` is the process's one audio handler; the service is built from `config`.
    explicit RadioSession(FmBaseHandler* handler, LiveRadioConfig config = {},
                          QObject* parent = nullptr);
    ~RadioSession() override;

    // The session of the process (start-up's, or a test's while it lives); null before.
    static RadioSession* instance();

    FmBaseHandler* handler() const;
    LiveRadioService* service() const { return _service; }

    PlayState playState() const { return _playState; }
    bool playing() const { return _playState == PlayState::playing; }
    bool buffering() const { return _playState == PlayState::buffering; }
    // The service's selected station; none without a selection or for an id not in the list.
    std::optional<Station> selectedStation() const;
    double volume() const;
    // A reconnect under way (the stream was lost or never came while the listener wants
    // it), whether it waits out its back-off, and what the screens say about it
    // ("Verbindung verloren – neuer Versuch in 8 s"); empty without one.
    bool reconnecting() const;
    bool reconnectWaiting() const;
    QString reconnectText() const;

    // Starts the service the first time it is asked (the radio tab asks).
    void start();

    // Selects and plays the station, when it is available.
    Outcome playStationById(const QString& id);
    // Pauses while playing or connecting; otherwise plays the selected station.
    Outcome togglePlay();
    void pause();
    void stop();
    // The next (+1) or previous (-1) available station after the selected one, wrapping
    // around.
    Q_INVOKABLE void next() { _step(1); }
    Q_INVOKABLE void previous() { _step(-1); }
    void setVolume(double volume);

    // The sleep timer runs on this session: it stops through stop(), and the listener's
    // play, pause and volume commands (also from the desktop's media controls) reach it,
    // which cancels it during its fade. Set once, before the first view.
    SleepTimer* sleepTimer() const { return _sleepTimer; }
    void setSleepTimer(SleepTimer* timer) { _sleepTimer = timer; }
    // The timer's targets on this session: the volume, set without counting as the
    // listener's, and the stop.
    SleepTimer::Target sleepTarget();
    // How long the pointer rests on a station before it is connected ahead, and how long a
    // station connected ahead stays open once the pointer (or the focus) has left it.
    static constexpr int defaultRestMs = 150;
    static constexpr int preconnectLingerMs = 3000;

    // The pointer rests on a station (its card, its play chip, the tuner's card), the
    // keyboard focus is on its card, or the tuner's needle rests on it: after `restMs` its
    // stream is opened and buffered without sound, so that starting it plays at once. One
    // at a time; never for the station that plays or one that is not available, nor while
    // the setting is off or the network is metered.
    Q_INVOKABLE void approachStation(const QString& id, int restMs = defaultRestMs);
    // The pointer or the focus left the station: an open stream of it is closed after
    // preconnectLingerMs unless the station is started (or approached again) before.
    Q_INVOKABLE void leaveStation(const QString& id);
    // The station whose stream is open ahead; empty without one.
    QString preconnectedId() const { return _preconnectId; }

    bool preconnectEnabled() const { return _preconnectEnabled; }
    void setPreconnectEnabled(bool enabled);
    // The network is metered (the desktop reports it through QNetworkInformation): nothing
    // is connected ahead while it is. Public so that a caller with its own source can feed it.
    void setMetered(bool metered);

signals:
    void playStateChanged();
    void volumeChanged();
    // The reconnect state or its text changed (the text counts down each second).
    void reconnectChanged();
    void preconnectEnabledChanged();

private:
    void _subscribeToPlayer();
    void _onPlayerState(const PlayerState& state);
    void _onWantPlayingChanged(bool wantPlaying);
    void _onServiceChanged();
    void _setPlayState(PlayState state);
    void _setWantPlaying(bool want);
    void _step(int direction);
    void _playSelected();
    void _userAction(bool changedVolume = false);
    bool _mayPreconnect() const;
    void _preconnect(QString id);  // by value: it may be _approachId, which it clears
    void _closePreconnect();
    void _watchMetered();

    QPointer<FmBaseHandler> _handler;
    LiveRadioService* _service;
    PlayState _playState = PlayState::idle;
    bool _started = false;
    QPointer<SleepTimer> _sleepTimer;
    bool _timerSetsVolume = false;

    bool _preconnectEnabled = true;
    bool _preferenceRead = false;  // the stored setting has been read (or set meanwhile)
    bool _metered = false;
    bool _meteredWatched = false;
    QString _approachId;    // the station the rest timer runs for
    QString _preconnectId;  // the station whose stream the player holds open ahead
    QTimer _restTimer;
    QTimer _lingerTimer;
};

}  // namespace olvani
