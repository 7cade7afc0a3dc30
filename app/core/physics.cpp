/*
 * Evaluates friction and spring motion directly from formulas, so any time can be asked for in any
 * order and no step error builds up. The constructors turn the start position and velocity into
 * constants; x(), dx() and isDone() only read them. dx() is the exact derivative of x(), which
 * lets a new simulation take over position and speed from a running one.
 */
#include "core/physics.h"

#include <QElapsedTimer>

#include <cmath>
#include <memory>

namespace olvani {

MonotonicClock steadyClock() {
    // Copies of the returned function share this timer and so agree on the time; it lives as long
    // as the last copy. Zero is the moment of this call.
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    return [timer] { return timer->elapsed(); };
}

namespace {
bool nearZero(double value, double tolerance) {
    return value > -tolerance && value < tolerance;
}
}  // namespace

// ---------------------------------------------------------------- friction

FrictionSimulation::FrictionSimulation(double drag, double position, double velocity,
                                       Tolerance tolerance)
    : _drag(drag), _dragLog(std::log(drag)), _x0(position), _v0(velocity), _tolerance(tolerance) {}

double FrictionSimulation::x(double t) const {
    // The general formula would be 0/0 here; its limit is plain uniform motion.
    if (_dragLog == 0) return _x0 + _v0 * t;  // drag 1: no friction at all
    return _x0 + _v0 * (std::pow(_drag, t) - 1.0) / _dragLog;
}

double FrictionSimulation::dx(double t) const {
    return _v0 * std::pow(_drag, t);
}

bool FrictionSimulation::isDone(double t) const {
    return std::fabs(dx(t)) < _tolerance.velocity;
}

double FrictionSimulation::finalX() const {
    // Without decay the motion has no resting place unless it starts still. With drag 0.5 and
    // velocity 10, the line below gives about 14.4 past the start.
    if (_dragLog >= 0) return _v0 == 0 ? _x0 : (_v0 > 0 ? INFINITY : -INFINITY);
    return _x0 - _v0 / _dragLog;
}

// ---------------------------------------------------------------- spring

SpringSimulation::SpringSimulation(Spring spring, double start, double end, double velocity,
                                   Tolerance tolerance)
    : _end(end), _tolerance(tolerance) {
    const double m = spring.mass, c = spring.damping, k = spring.stiffness;
    const double y0 = start - end;  // the motion is solved relative to the rest position
    const double cmk = c * c - 4 * m * k;
    if (cmk == 0) {
        _kind = Kind::critical;
        _r1 = -c / (2 * m);
        _c1 = y0;
        // Chosen so that the speed at t = 0, _r1 · _c1 + _c2, equals the given velocity.
        _c2 = velocity - _r1 * y0;
    } else if (cmk > 0) {
        _kind = Kind::over;
        // Both roots are negative for positive constants, _r1 being the faster decay. Mass 1,
        // damping 5 and stiffness 4 give cmk 9 and the roots -4 and -1.
        _r1 = (-c - std::sqrt(cmk)) / (2 * m);
        _r2 = (-c + std::sqrt(cmk)) / (2 * m);
        _c2 = (velocity - _r1 * y0) / (_r2 - _r1);
        _c1 = y0 - _c2;
    } else {
        _kind = Kind::under;
        _r1 = -c / (2 * m);                            // decay rate
        _r2 = std::sqrt(4 * m * k - c * c) / (2 * m);  // angular frequency
        _c1 = y0;
        _c2 = (velocity - _r1 * y0) / _r2;
    }
}

double SpringSimulation::x(double t) const {
    switch (_kind) {
        case Kind::critical:
            return _end + (_c1 + _c2 * t) * std::exp(_r1 * t);
        case Kind::over:
            return _end + _c1 * std::exp(_r1 * t) + _c2 * std::exp(_r2 * t);
        case Kind::under:
            return _end + std::exp(_r1 * t) * (_c1 * std::cos(_r2 * t) + _c2 * std::sin(_r2 * t));
    }
    return _end;
}

double SpringSimulation::dx(double t) const {
    switch (_kind) {
        case Kind::critical: {
            const double e = std::exp(_r1 * t);
            return e * (_c2 + _r1 * (_c1 + _c2 * t));
        }
        case Kind::over:
            return _c1 * _r1 * std::exp(_r1 * t) + _c2 * _r2 * std::exp(_r2 * t);
        case Kind::under: {
            const double e = std::exp(_r1 * t);
            const double cosine = std::cos(_r2 * t), sine = std::sin(_r2 * t);
            return e * ((_r1 * _c1 + _r2 * _c2) * cosine + (_r1 * _c2 - _r2 * _c1) * sine);
        }
    }
    return 0;
}

bool SpringSimulation::isDone(double t) const {
    // Both tests are needed: an under-damped spring crosses the end at speed, and stands still for
    // an instant at each turning point away from it.
    return nearZero(x(t) - _end, _tolerance.distance) && nearZero(dx(t), _tolerance.velocity);
}

}  // namespace olvani
