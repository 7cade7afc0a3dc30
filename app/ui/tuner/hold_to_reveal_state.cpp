/*
 * Drives the hold controller from press, release and frame ticks. Each of the three notes the
 * value and ring visibility, lets the controller act, then passes the earlier readings to
 * _after(). A completed hold is reported separately, by the callback set in the constructor.
 */
#include "ui/tuner/hold_to_reveal_state.h"

#include "ui/shared/haptics.h"
#include "ui/shared/repaint.h"

namespace olvani {

HoldToRevealState::HoldToRevealState(QObject* parent) : HoldToRevealState(steadyClock(), parent) {}

HoldToRevealState::HoldToRevealState(MonotonicClock clock, QObject* parent)
    : QObject(parent), _controller(std::move(clock)) {
    connect(&_ticker, &FrameTicker::ticked, this, &HoldToRevealState::tick);
    _controller.setOnReveal([this] {
        haptic(HapticKind::heavyImpact);
        emit revealed();
    });
}

void HoldToRevealState::press() {
    const double before = value();
    const bool ring = ringVisible();
    _controller.press();
    _after(before, ring);
}

void HoldToRevealState::release() {
    const double before = value();
    const bool ring = ringVisible();
    _controller.release();
    _after(before, ring);
}

void HoldToRevealState::tick() {
    const double before = value();
    const bool ring = ringVisible();
    _controller.tick();
    _after(before, ring);
}

// Keeps the ticker in step with the controller, starting it only when idle. The arguments must be
// read before the controller acts; otherwise the comparison would find no change and `changed`
// would not be emitted.
void HoldToRevealState::_after(double before, bool ringBefore) {
    if (_controller.running() && !_ticker.isActive()) _ticker.start();
    if (!_controller.running()) _ticker.stop();
    if (differs(before, value()) || ringBefore != ringVisible()) emit changed();
}

}  // namespace olvani
