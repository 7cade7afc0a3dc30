// Closed-form motion simulations for dials and sheets: exponential friction
// (a fling that slows down on its own) and a damped spring (a snap towards a
// target). Time is in seconds from the start of the simulation; positions and
// velocities are in the caller's unit (MHz and MHz per second on the tuner).
#pragma once

#include <QtGlobal>

#include <functional>

namespace olvani {

// The time source of the controllers that run these simulations: milliseconds
// on a monotonic clock. Tests hand in a fake one.
using MonotonicClock = std::function<qint64()>;
MonotonicClock steadyClock();

// When a simulation counts as finished. The defaults are the usual toolkit
// tolerances: a thousandth of a unit for the distance to the end and a
// thousandth of a unit per second for the speed.
struct Tolerance {
    double distance = 1e-3;
    double velocity = 1e-3;
};

// Exponential friction: the velocity falls to `drag` of itself every second,
// with no constant deceleration. x(t) = x0 + v0 · (drag^t − 1) / ln(drag).
// Done once the speed is below the velocity tolerance.
class FrictionSimulation {
public:
    FrictionSimulation(double drag, double position, double velocity, Tolerance tolerance = {});

    double x(double t) const;
    double dx(double t) const;
    bool isDone(double t) const;
    // Where the motion comes to rest (t → ∞).
    double finalX() const;

private:
    double _drag;
    double _dragLog;
    double _x0;
    double _v0;
    Tolerance _tolerance;
};

// A damped spring pulling from `start` towards `end`:
//   m·x'' + c·x' + k·(x − end) = 0,
// solved in closed form for whichever damping the constants give (under-,
// critically or over-damped). Done when within the distance tolerance of the
// end and slower than the velocity tolerance.
class SpringSimulation {
public:
    struct Spring {
        double mass = 1.0;
        double stiffness = 1.0;
        double damping = 1.0;
    };

    SpringSimulation(Spring spring, double start, double end, double velocity,
                     Tolerance tolerance = {});

    double x(double t) const;
    double dx(double t) const;
    bool isDone(double t) const;
    double end() const { return _end; }

private:
    enum class Kind { critical, over, under };
    Kind _kind;
    double _end;
    double _r1 = 0, _r2 = 0;  // critical/over: the roots; under: r1 = decay rate, r2 = frequency
    double _c1 = 0, _c2 = 0;
    Tolerance _tolerance;
};

}  // namespace olvani
