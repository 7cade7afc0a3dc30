/*
 * Turns accumulated running time into a value between 0 and 1. The shared beat calls _advance(),
 * which adds the time since the last call to the phase and derives the value from it; _update()
 * attaches to the beat or detaches from it as `running` and the on-screen state change.
 */
#include "ui/shared/effect_clock.h"

#include "ui/shared/repaint.h"

#include <algorithm>

namespace olvani {

EffectClock::EffectClock(QQuickItem* parent)
    : QQuickItem(parent), _onScreen(new OnScreen(this, this)), _beat(1000, 50) {
    connect(&_beat, &RepeatingClock::tick, this, [this] { _advance(); });
    connect(_onScreen, &OnScreen::shownChanged, this, &EffectClock::_update);
    _update();
}

// A late shownChanged must not reach _update() during teardown, and _ticking keeps attach and
// detach paired.
EffectClock::~EffectClock() {
    disconnect(_onScreen, nullptr, this, nullptr);
    if (_ticking) _beat.detach();
}

void EffectClock::setDuration(int ms) {
    ms = std::max(1, ms);
    if (ms == _duration) return;
    _duration = ms;
    emit durationChanged();
    _setValue(valueAt(_phaseMs, _duration, _alternate));
}

void EffectClock::setInterval(int ms) {
    if (ms <= 0 || ms == _beat.tickMs()) return;
    _beat.setTickMs(ms);
    emit intervalChanged();
}

void EffectClock::setAlternate(bool alternate) {
    if (alternate == _alternate) return;
    _alternate = alternate;
    emit alternateChanged();
    _setValue(valueAt(_phaseMs, _duration, _alternate));
}

void EffectClock::setRunning(bool running) {
    if (running == _running) return;
    _running = running;
    emit runningChanged();
    _update();
}

// At 1250 ms with a duration of 1000 the value is 0.25; when alternating, p is 1.25 and the value
// 0.75 on the way back.
double EffectClock::valueAt(qint64 phaseMs, int duration, bool alternate) {
    if (duration <= 0) return 0;
    if (!alternate) return double(phaseMs % duration) / double(duration);
    const double p = double(phaseMs % (2 * qint64(duration))) / double(duration);  // 0..2
    return p <= 1 ? p : 2 - p;
}

void EffectClock::_update() {
    const bool ticking = _running && _onScreen->shown();
    if (ticking == _ticking) return;
    // Must run before _ticking falls, since _advance() does nothing without it.
    if (!ticking) _advance();  // keep the time run up to now
    _ticking = ticking;
    if (ticking) {
        // Starting afresh leaves the paused time out of the phase.
        _since.start();
        _beat.attach();
    } else {
        _beat.detach();
    }
    emit tickingChanged();
}

void EffectClock::_advance() {
    if (!_ticking) return;
    _phaseMs += _since.restart();
    _setValue(valueAt(_phaseMs, _duration, _alternate));
}

void EffectClock::_setValue(double value) {
    if (!differs(_value, value)) return;
    _value = value;
    emit valueChanged();
}

}  // namespace olvani
