/*
 * Offers the sleep timer's choices and passes commands to the session's timer. Both options() and
 * choose() derive the choices afresh from the show on air, so a choice is checked against the
 * present moment, not against the menu as it was drawn. Without a timer the menu is empty and
 * commands do nothing.
 */
#include "ui/radio/sleep_timer_state.h"

#include "ui/ui_log.h"

namespace olvani {

SleepTimerState::SleepTimerState(QObject* parent) : RadioViewState(parent) {}

void SleepTimerState::initState() {
    RadioViewState::initState();
    _timer = _session->sleepTimer();
    if (!_timer) {
        qCWarning(lcUi) << "no sleep timer: its menu offers nothing";
        return;
    }
    // Forwarding the timer's signal keeps the active, fading and remaining-time properties
    // current; the emit below makes bindings read them again now that `_timer` is set.
    connect(_timer, &SleepTimer::changed, this, &SleepTimerState::timerChanged);
    emit timerChanged();
}

// The test of current() also proves that there is a session, so service() can be reached below.
std::optional<ShowSlot> SleepTimerState::_onAir() const {
    if (!_timer || !current()) return std::nullopt;
    return service()->currentShow();
}

QVariantList SleepTimerState::options() const {
    if (!_timer) return {};
    const std::optional<ShowSlot> onAir = _onAir();
    QVariantList out;
    for (const SleepOption& option : sleepOptions(onAir)) {
        QString detail;
        if (option.untilShowEnd()) {
            // Reads `*onAir`, so sleepOptions() must offer this choice only when it was given a
            // show.
            const std::optional<QDateTime> end = showEndAfter(*onAir, _timer->now());
            if (!end) continue;  // the show ended in between
            detail = onAir->show + QStringLiteral(" · bis ") + end->toString(u"HH:mm");
        }
        out << QVariantMap{{QStringLiteral("minutes"), option.minutes},
                           {QStringLiteral("label"), option.label},
                           {QStringLiteral("detail"), detail}};
    }
    return out;
}

// Only a value that is still on offer starts the timer; others are logged and change nothing.
void SleepTimerState::choose(int minutes) {
    if (!_timer) return;
    const std::optional<ShowSlot> onAir = _onAir();
    for (const SleepOption& option : sleepOptions(onAir)) {
        if (option.minutes != minutes) continue;
        // No deadline means there is no moment left to stop at, so the timer is left as it was.
        if (const std::optional<QDateTime> deadline = sleepDeadline(option, _timer->now(), onAir))
            _timer->start(*deadline);
        return;
    }
    qCInfo(lcUi) << "sleep timer: no choice of" << minutes << "minutes";
}

void SleepTimerState::extend(int minutes) {
    if (_timer) _timer->extend(minutes);
}

void SleepTimerState::cancel() {
    if (_timer) _timer->cancel();
}

}  // namespace olvani
