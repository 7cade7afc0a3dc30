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
    return double(_elapsed.elapsed() % _durationMs) / double(_durationMs);
}

void RepeatingClock::_onBeat() {
    if (beatsSoFar % quint64(_beats) != 0) return;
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
