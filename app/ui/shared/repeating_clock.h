// The low-rate clock of the effects. The glow drifts over 14 s and the live dot
// pulses over 1.4 s, so 1 frame per second (glow) and 5 (dot) give the same slow
// drift and pulse as 60 at a fraction of the CPU with the software renderer; the
// scene graph's per-frame animation driver is not used for them.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>

namespace olvani {

// A repeating animation controller: a value that rises linearly from 0 to 1
// over `duration` and starts again at 0. It ticks at a chosen rate while at
// least one listener is attached, and is shared by all items of one kind.
// All clocks count the beats of one shared timer and tick on the beats whose
// number their interval divides, so a 200 ms and a 1000 ms clock update in the
// same frames instead of each clock causing frames of its own. Beats are 50 ms
// apart, but the timer wakes only as often as the clocks attached need: every
// greatest common divisor of their intervals (200 ms for the glow and the dots).
class RepeatingClock : public QObject {
    Q_OBJECT
public:
    static constexpr int beatMs = 50;

    RepeatingClock(int durationMs, int tickMs, QObject* parent = nullptr);
    ~RepeatingClock() override;

    double value() const;
    int durationMs() const { return _durationMs; }
    // Rounded to whole beats.
    int tickMs() const { return _beats * beatMs; }
    void setTickMs(int ms);

    // Attach/detach a user; the timer runs only while someone is attached.
    void attach();
    void detach();
    int users() const { return _users; }
    // Whether the beat shared by all clocks runs (only while one of them has a user).
    static bool beating();
    // Milliseconds between two wakes of the shared timer now (a whole number of beats).
    static int wakeMs();

    // While at least one holder holds it, the value stands still and no ticks come; on
    // the last release it goes on from where it stood, so the held time leaves no jump.
    void hold();
    void release();
    bool held() const { return _holds > 0; }

signals:
    void tick(double value);

private:
    static QTimer* beat();
    static void retime();
    void _onBeat();

    int _durationMs;
    int _beats = 1;
    int _users = 0;
    QElapsedTimer _elapsed;
    int _holds = 0;
    qint64 _heldAt = 0;   // elapsed ms when the hold began
    qint64 _heldFor = 0;  // ms held in all, taken off the elapsed time
};

}  // namespace olvani
