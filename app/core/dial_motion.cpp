/*
 * Turns pointer movement, key steps and frame ticks into frequency changes on the TunerDial it
 * refers to. _sim holds at most one running simulation, timed from _simStart, and its type alone
 * decides the phase. A release starts either a friction fling or a spring; tick() samples
 * whichever is active, and a finished fling passes to _snap().
 */
#include "core/dial_motion.h"

#include <cmath>

namespace olvani {

DialMotion::DialMotion(TunerDial& dial, MonotonicClock clock)
    : _dial(dial), _clock(std::move(clock)) {}

void DialMotion::setPxPerMHz(double px) {
    if (px > 0 && std::isfinite(px)) _pxPerMHz = px;
}

void DialMotion::dragStart() {
    _sim = std::monostate();
}

FreqChange DialMotion::dragUpdate(double dx) {
    return _dial.setFreq(_dial.freq() - dx / _pxPerMHz);
}

void DialMotion::dragEnd(double velocityPx) {
    // The sign flips as in dragUpdate(): at 100 px per MHz, a release at 300 px/s to the right
    // gives v = -3.
    const double v = -velocityPx / _pxPerMHz;  // MHz per second
    if (TunerDial::shouldFling(v)) {
        _sim = FrictionSimulation(tuner::frictionDrag, _dial.freq(), v);
        _simStart = _now();
    } else {
        _snap();
    }
}

FreqChange DialMotion::step(double deltaMHz) {
    stop();
    // The sum is rounded, not the step: 98.53 + 0.1 lands on 98.6.
    return _dial.setFreq(std::round((_dial.freq() + deltaMHz) * 10) / 10);
}

void DialMotion::stop() {
    _sim = std::monostate();
}

FreqChange DialMotion::tick() {
    const double t = _now() - _simStart;
    if (const auto* fling = std::get_if<FrictionSimulation>(&_sim)) {
        const FreqChange change = _dial.setFreq(fling->x(t));
        if (fling->isDone(t)) _snap();
        return change;
    }
    if (const auto* spring = std::get_if<SpringSimulation>(&_sim)) {
        const FreqChange change = _dial.setFreq(spring->x(t));
        if (spring->isDone(t)) _sim = std::monostate();
        return change;
    }
    return FreqChange{_dial.freq()};
}

void DialMotion::_snap() {
    // Clearing first leaves the motion idle when there is no target to spring to.
    _sim = std::monostate();
    const std::optional<double> target = _dial.snapTarget();
    if (!target) return;
    _sim = SpringSimulation({tuner::springMass, tuner::springStiffness, tuner::springDamping},
                            _dial.freq(), *target, 0.0);
    _simStart = _now();
}

DialMotion::Phase DialMotion::phase() const {
    if (std::holds_alternative<FrictionSimulation>(_sim)) return Phase::flinging;
    if (std::holds_alternative<SpringSimulation>(_sim)) return Phase::snapping;
    return Phase::idle;
}

std::optional<double> DialMotion::snapTarget() const {
    if (const auto* spring = std::get_if<SpringSimulation>(&_sim)) return spring->end();
    return std::nullopt;
}

}  // namespace olvani
