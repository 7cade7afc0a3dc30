// The hold-to-reveal gesture as a time-driven state machine: a press charges
// a ring over 1.5 s; a completed charge reveals once per press; released
// early, the charge runs back at the same speed. The view forwards press,
// release and cancel and ticks while running() is true; every call first
// catches up with the clock, so a reveal is never missed between two frames.
#pragma once

#include "core/physics.h"

#include <functional>

namespace olvani {

class HoldToRevealController {
public:
    enum class State { idle, charging, unwinding, revealed };

    static constexpr qint64 holdMs = 1500;
    static constexpr double ringStart = 0.3;
    // After a reveal the ring stays full this long, then vanishes.
    static constexpr qint64 resetMs = 220;

    explicit HoldToRevealController(MonotonicClock clock = steadyClock());

    // Called once per completed hold.
    void setOnReveal(std::function<void()> onReveal) { _onReveal = std::move(onReveal); }

    // A press restarts the charge from 0, even while an earlier one runs back.
    void press();
    // Release, or the gesture taken away (cancel): runs the charge back unless
    // this press has already revealed.
    void release();
    void cancel() { release(); }
    // Advances to the clock's time.
    void tick() { _advance(); }

    State state() const { return _state; }
    bool running() const { return _state != State::idle; }
    // The charge 0..1 as of the last call.
    double value() const { return _value; }
    bool ringVisible() const { return _value > ringStart; }
    // The ring's fill: (value − 0.3) / 0.7 while visible, else 0.
    double ringProgress() const;

private:
    void _advance();
    void _set(State state, double value, qint64 now);

    MonotonicClock _clock;
    std::function<void()> _onReveal;
    State _state = State::idle;
    double _value = 0;
    double _from = 0;   // the value when the current state began
    qint64 _since = 0;  // clock time when the current state began
    bool _revealed = false;
};

}  // namespace olvani
