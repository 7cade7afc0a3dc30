// The tuner dial's motion: dragging, the fling with exponential friction after
// a quick release, and the spring that snaps the needle onto a nearby station.
// The view forwards pointer events and frame ticks; every frequency change
// goes through TunerDial::setFreq, so clamping, clicks and locking apply to
// drags and simulations alike, and each call reports what it did.
#pragma once

#include "core/physics.h"
#include "core/tuner.h"

#include <optional>
#include <variant>

namespace olvani {

class DialMotion {
public:
    enum class Phase { idle, flinging, snapping };

    // `dial` must outlive the motion; the view's state owns both.
    DialMotion(TunerDial& dial, MonotonicClock clock = steadyClock());

    // Pixels per MHz of the dial on screen (its width / 7).
    double pxPerMHz() const { return _pxPerMHz; }
    void setPxPerMHz(double px);

    // The finger takes the dial: a running fling or snap stops where it is.
    // A fling stopped this way does not snap while the finger holds the dial;
    // the release decides.
    void dragStart();
    // `dx` pixels of horizontal movement since the last update; moving left
    // raises the frequency, so the scale follows the finger.
    FreqChange dragUpdate(double dx);
    // Release with a horizontal velocity in pixels per second: a fling when
    // fast enough, otherwise a snap to the nearest station.
    void dragEnd(double velocityPx);
    // Keyboard: move the needle by `deltaMHz` onto the 0.1 MHz grid; no snap.
    FreqChange step(double deltaMHz);
    // A frame: advances a running simulation and applies its value. The end of
    // a fling starts the snap.
    FreqChange tick();
    // Ends any motion without a snap (the screen is closing).
    void stop();

    Phase phase() const;
    bool running() const { return phase() != Phase::idle; }
    // The spring's target while snapping.
    std::optional<double> snapTarget() const;

private:
    void _snap();
    double _now() const { return double(_clock()) / 1000.0; }

    TunerDial& _dial;
    MonotonicClock _clock;
    double _pxPerMHz = 100;
    std::variant<std::monostate, FrictionSimulation, SpringSimulation> _sim;
    double _simStart = 0;  // seconds on the clock
};

}  // namespace olvani
