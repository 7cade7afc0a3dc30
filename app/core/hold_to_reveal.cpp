#include "core/hold_to_reveal.h"

#include <algorithm>

namespace olvani {

HoldToRevealController::HoldToRevealController(MonotonicClock clock) : _clock(std::move(clock)) {}

void HoldToRevealController::_set(State state, double value, qint64 now) {
    _state = state;
    _value = value;
    _from = value;
    _since = now;
}

void HoldToRevealController::press() {
    _advance();
    _revealed = false;
    // A new press also drops the pending reset of an earlier reveal, so that
    // reset cannot cut the new charge short.
    _set(State::charging, 0.0, _clock());
}

void HoldToRevealController::release() {
    _advance();
    if (_revealed) return;
    if (_state == State::charging) _set(State::unwinding, _value, _clock());
}

void HoldToRevealController::_advance() {
    const qint64 now = _clock();
    const double elapsed = double(now - _since) / double(holdMs);
    switch (_state) {
        case State::idle:
            return;
        case State::charging:
            _value = std::min(1.0, _from + elapsed);
            if (_value < 1.0) return;
            // The charge completed when it reached 1, not at this (later) tick.
            _since = _since + qint64((1.0 - _from) * double(holdMs) + 0.5);
            _state = State::revealed;
            _revealed = true;
            if (now - _since >= resetMs) _set(State::idle, 0.0, now);
            if (_onReveal) _onReveal();
            return;
        case State::unwinding:
            _value = std::max(0.0, _from - elapsed);
            if (_value <= 0.0) _set(State::idle, 0.0, now);
            return;
        case State::revealed:
            if (now - _since >= resetMs) _set(State::idle, 0.0, now);
            return;
    }
}

double HoldToRevealController::ringProgress() const {
    return ringVisible() ? (_value - ringStart) / (1.0 - ringStart) : 0.0;
}

}  // namespace olvani
