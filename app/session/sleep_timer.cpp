/*
 * Runs a deadline-driven state machine on one repeating timer: a set _deadline means counting
 * down, a set _fadeFrom as well means fading. tick() compares the clock with the deadline, then
 * either stops playback or applies a fade step and lets _arm() choose the next wake-up. start(),
 * extend() and cancel() undo a fade before they touch the deadline, so the saved volume is never
 * lost.
 */
#include "session/sleep_timer.h"

#include <QLoggingCategory>

namespace olvani {

Q_LOGGING_CATEGORY(lcSleep, "olvani.sleep")

namespace {
// Coarse while it only counts down, fine while the fade runs (a smooth ramp).
constexpr std::chrono::milliseconds countdownTick{1000};
constexpr std::chrono::milliseconds fadeTick{100};
}  // namespace

SleepTimer::SleepTimer(Target target, Clock clock, QObject* parent)
    : QObject(parent),
      _target(std::move(target)),
      _clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); })) {
    _ticks.setTimerType(Qt::PreciseTimer);
    connect(&_ticks, &QTimer::timeout, this, &SleepTimer::tick);
}

std::chrono::milliseconds SleepTimer::remaining() const {
    if (!_deadline) return {};
    return std::chrono::milliseconds(std::max<qint64>(0, _clock().msecsTo(*_deadline)));
}

QString SleepTimer::remainingText() const {
    return _deadline ? sleepRemainingText(remaining()) : QString();
}

// The immediate tick() arms the timer; a deadline already past stops playback before this returns.
void SleepTimer::start(const QDateTime& deadline) {
    _endFade(true);
    _deadline = deadline;
    qCInfo(lcSleep).noquote() << "sleep timer set for" << deadline.toString(Qt::ISODate);
    tick();
    _emitChanged();
}

void SleepTimer::extend(int minutes) {
    const QDateTime from = _deadline ? *_deadline : _clock();
    start(from.addSecs(qint64(minutes) * 60));
}

void SleepTimer::cancel() {
    if (!_deadline) return;
    _endFade(true);
    _deadline.reset();
    _ticks.stop();
    qCInfo(lcSleep) << "sleep timer cancelled";
    _emitChanged();
}

void SleepTimer::onUserAction(bool changedVolume) {
    if (!fading()) return;
    // With _fadeFrom empty, cancel() has no old volume to put back.
    if (changedVolume) _fadeFrom.reset();  // the listener's volume stays
    cancel();
}

void SleepTimer::tick() {
    if (!_deadline) return;
    const std::chrono::milliseconds left = remaining();
    if (left.count() <= 0) {
        // Without a fade, for instance after a suspend past the deadline, the current volume is
        // kept.
        const double volume = _fadeFrom.value_or(_target.volume ? _target.volume() : 1.0);
        _fadeFrom.reset();
        _deadline.reset();
        _ticks.stop();
        qCInfo(lcSleep) << "sleep timer: stopping playback";
        // Stopping comes first: restoring the volume earlier would let the faded stream sound at
        // full level.
        if (_target.stop) _target.stop();
        if (_target.setVolume) _target.setVolume(volume);  // for the next play
        _emitChanged();
        emit fellAsleep();
        return;
    }
    if (left <= sleepFadeLength) {
        if (!_fadeFrom) {
            _fadeFrom = _target.volume ? _target.volume() : 1.0;
            _emitChanged();
        }
        // Scaled from the saved volume, since scaling the current one would compound at each step.
        if (_target.setVolume) _target.setVolume(*_fadeFrom * sleepFadeGain(left));
    }
    _arm();
    if (remainingText() != _shownText) _emitChanged();  // the text counts down
}

void SleepTimer::_emitChanged() {
    _shownText = remainingText();
    emit changed();
}

void SleepTimer::_arm() {
    const std::chrono::milliseconds left = remaining();
    // With a 30 s fade and 30.3 s left, the next tick comes after 300 ms, not 1000.
    std::chrono::milliseconds next = fading() ? fadeTick : countdownTick;
    // The countdown wakes up in time for the fade's first step.
    if (!fading() && left > sleepFadeLength) next = std::min(next, left - sleepFadeLength);
    _ticks.start(std::max(next, std::chrono::milliseconds(1)));
}

void SleepTimer::_endFade(bool restore) {
    if (!_fadeFrom) return;
    const double volume = *_fadeFrom;
    _fadeFrom.reset();
    if (restore && _target.setVolume) _target.setVolume(volume);
}

}  // namespace olvani
