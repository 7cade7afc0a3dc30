// The sleep timer ("Einschlaftimer"): stops the radio at a chosen time. Its deadline is a
// wall-clock time, checked on every tick, so a suspend of the machine does not stretch it.
// In the last 30 seconds it fades the volume out; then it stops playback and sets the volume
// back to what it was for the next play. A play, pause or volume change by the listener
// during the fade cancels the timer (and ends the fade).
#pragma once

#include "core/sleep_timer.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <functional>
#include <optional>

namespace olvani {

class SleepTimer : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool active READ active NOTIFY changed)
    Q_PROPERTY(bool fading READ fading NOTIFY changed)
    // "Schläft in 23 Min.", empty while no timer runs.
    Q_PROPERTY(QString remainingText READ remainingText NOTIFY changed)
public:
    // What the timer acts on: the volume as the listener set it, and the stop.
    struct Target {
        std::function<double()> volume;
        std::function<void(double)> setVolume;
        std::function<void()> stop;
    };
    using Clock = std::function<QDateTime()>;

    explicit SleepTimer(Target target, Clock clock = {}, QObject* parent = nullptr);

    bool active() const { return _deadline.has_value(); }
    bool fading() const { return _fadeFrom.has_value(); }
    std::optional<QDateTime> deadline() const { return _deadline; }
    std::chrono::milliseconds remaining() const;
    // The time now on the timer's clock.
    QDateTime now() const { return _clock(); }
    QString remainingText() const;

    // Starts (or restarts) the timer to end at `deadline`; a running fade is undone first.
    void start(const QDateTime& deadline);
    // Moves a running deadline later (or starts one `minutes` from now).
    void extend(int minutes);
    // Ends the timer; a fade is undone (the volume is what it was before).
    void cancel();
    // The listener played, paused or changed the volume: during the fade that cancels the
    // timer (a volume change keeps the listener's new volume).
    void onUserAction(bool changedVolume = false);

    // One step: the fade's volume, or the stop at the deadline (the timer's own ticks call it).
    void tick();

signals:
    void changed();
    // The timer stopped playback at its deadline.
    void fellAsleep();

private:
    void _arm();
    void _endFade(bool restore);
    void _emitChanged();

    Target _target;
    Clock _clock;
    std::optional<QDateTime> _deadline;
    // The volume before the fade began; set while it runs.
    std::optional<double> _fadeFrom;
    QString _shownText;
    QTimer _ticks;
};

}  // namespace olvani
