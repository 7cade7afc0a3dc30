#include "ui/shared/repeating_clock.h"

namespace olvani {

RepeatingClock::RepeatingClock(int durationMs, int tickMs, QObject* parent)
    : QObject(parent), _durationMs(durationMs) {
    _elapsed.start();
    setTickMs(tickMs);
}

namespace {
int activeClocks = 0;    // clocks with at least one user
quint64 beatsSoFar = 0;  // beats of the shared timer since it was made
}  // namespace

RepeatingClock::~RepeatingClock() {
    if (_users > 0 && --activeClocks == 0) beat()->stop();
}

QTimer* RepeatingClock::beat() {
    static QTimer* timer = [] {
        auto* t = new QTimer();
        t->setInterval(beatMs);
        t->setTimerType(Qt::PreciseTimer);
        // Connected before any clock, so every clock sees the new number.
        QObject::connect(t, &QTimer::timeout, [] { ++beatsSoFar; });
        return t;
    }();
    return timer;
}

double RepeatingClock::value() const {
    const qint64 now = (_holds > 0 ? _heldAt : _elapsed.elapsed()) - _heldFor;
    return double(now % _durationMs) / double(_durationMs);
}

void RepeatingClock::hold() {
    if (_holds++ == 0) _heldAt = _elapsed.elapsed();
}

void RepeatingClock::release() {
    if (_holds == 0 || --_holds > 0) return;
    _heldFor += _elapsed.elapsed() - _heldAt;
}

void RepeatingClock::_onBeat() {
    if (_holds > 0 || beatsSoFar % quint64(_beats) != 0) return;
    emit tick(value());
}

void RepeatingClock::attach() {
    if (_users++ > 0) return;
    connect(beat(), &QTimer::timeout, this, &RepeatingClock::_onBeat, Qt::UniqueConnection);
    if (activeClocks++ == 0) beat()->start();
}

bool RepeatingClock::beating() {
    return beat()->isActive();
}

void RepeatingClock::detach() {
    if (_users == 0 || --_users > 0) return;
    disconnect(beat(), &QTimer::timeout, this, &RepeatingClock::_onBeat);
    if (--activeClocks == 0) beat()->stop();
}

}  // namespace olvani
