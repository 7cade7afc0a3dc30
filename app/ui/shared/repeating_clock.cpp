#include "ui/shared/repeating_clock.h"

#include <QList>

#include <numeric>

namespace olvani {

namespace {
QList<RepeatingClock*> activeClocks;  // clocks with at least one user
quint64 beatsSoFar = 0;               // beats since the shared timer was made
quint64 beatsPerWake = 1;             // beats counted at each timeout
}  // namespace

RepeatingClock::RepeatingClock(int durationMs, int tickMs, QObject* parent)
    : QObject(parent), _durationMs(durationMs) {
    _elapsed.start();
    setTickMs(tickMs);
}

RepeatingClock::~RepeatingClock() {
    if (_users > 0 && activeClocks.removeOne(this)) retime();
}

QTimer* RepeatingClock::beat() {
    static QTimer* timer = [] {
        auto* t = new QTimer();
        t->setInterval(beatMs);
        t->setTimerType(Qt::PreciseTimer);
        // Connected before any clock, so every clock sees the new number.
        QObject::connect(t, &QTimer::timeout, [] { beatsSoFar += beatsPerWake; });
        return t;
    }();
    return timer;
}

void RepeatingClock::retime() {
    QTimer* timer = beat();
    if (activeClocks.isEmpty()) {
        timer->stop();
        return;
    }
    quint64 wake = 0;
    for (const RepeatingClock* clock : std::as_const(activeClocks))
        wake = std::gcd(wake, quint64(clock->_beats));
    // The count stays on a whole number of wakes, so every clock's interval (a
    // multiple of the wake) is still met exactly.
    beatsSoFar = (beatsSoFar + wake - 1) / wake * wake;
    const int interval = int(wake) * beatMs;
    if (wake != beatsPerWake || timer->interval() != interval || !timer->isActive()) {
        beatsPerWake = wake;
        timer->start(interval);
    }
}

int RepeatingClock::wakeMs() {
    return beat()->interval();
}

void RepeatingClock::setTickMs(int ms) {
    const int beats = std::max(1, (ms + beatMs / 2) / beatMs);
    if (beats == _beats) return;
    _beats = beats;
    if (_users > 0) retime();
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
    activeClocks.append(this);
    retime();
}

bool RepeatingClock::beating() {
    return beat()->isActive();
}

void RepeatingClock::detach() {
    if (_users == 0 || --_users > 0) return;
    disconnect(beat(), &QTimer::timeout, this, &RepeatingClock::_onBeat);
    activeClocks.removeOne(this);
    retime();
}

}  // namespace olvani
