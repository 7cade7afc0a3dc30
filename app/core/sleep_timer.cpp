/*
 * Computes the sleep timer's choices, deadline, fade and label from the values passed in. A choice
 * from sleepOptions goes to sleepDeadline, which adds its minutes to the time now or asks
 * showEndAfter for the end of the show. The fade and the label then depend just on the
 * milliseconds left.
 */
#include "core/sleep_timer.h"

#include <algorithm>
#include <cmath>

namespace olvani {

QList<SleepOption> sleepOptions(const std::optional<ShowSlot>& onAir) {
    QList<SleepOption> options;
    for (const int minutes : {15, 30, 45, 60, 90})
        options << SleepOption{minutes, QString::number(minutes) + QStringLiteral(" Min.")};
    if (onAir) options << SleepOption{0, QStringLiteral("Bis Sendungsende")};
    return options;
}

std::optional<QDateTime> showEndAfter(const ShowSlot& slot, const QDateTime& now) {
    const qint64 start = slot.weekStart();
    const qint64 minute = weekMinuteOf(now);
    // The end is exclusive: at the show's last minute mark it is no longer on air.
    if (start < 0 || minute < start || minute >= slot.weekEnd()) return std::nullopt;
    // From the Monday of this week, in local dates and times, so that a change of daylight
    // saving time in between still ends the timer at the show's own clock time.
    const QDate monday = now.date().addDays(1 - now.date().dayOfWeek());
    // Whole days and the minutes left over are split: a Tuesday show until 22:00 ends at 2760,
    // which is day 1 and 1320 minutes. A Sunday show until 01:00 ends at 10140, which is day 7,
    // the next Monday.
    const qint64 end = slot.weekEnd();
    return QDateTime(monday.addDays(end / minutesPerDay),
                     QTime(int(end % minutesPerDay / 60), int(end % 60)), now.timeSpec());
}

std::optional<QDateTime> sleepDeadline(const SleepOption& option, const QDateTime& now,
                                       const std::optional<ShowSlot>& onAir) {
    if (!option.untilShowEnd()) return now.addSecs(option.minutes * 60);
    if (!onAir) return std::nullopt;
    // Still gives none if the show has ended since the option was offered.
    return showEndAfter(*onAir, now);
}

double sleepFadeGain(std::chrono::milliseconds remaining) {
    // Clamping gives 1 before the fade and 0 once the deadline has passed. With 15 s left x is
    // 0.5, the smooth step 0.5 and the gain 0.125.
    const double x =
        std::clamp(double(remaining.count()) / double(sleepFadeLength.count()), 0.0, 1.0);
    const double smooth = x * x * (3 - 2 * x);
    return smooth * smooth * smooth;
}

QString sleepRemainingText(std::chrono::milliseconds remaining) {
    const qint64 ms = std::max<qint64>(0, remaining.count());
    if (ms < 60'000)
        return QStringLiteral("Schläft in %1 s").arg((ms + 999) / 1000);
    // Rounding up makes 60'000 ms read 1 Min. and 60'001 ms read 2 Min.; just below a minute,
    // 59'999 ms reads 60 s.
    return QStringLiteral("Schläft in %1 Min.").arg((ms + 59'999) / 60'000);
}

}  // namespace olvani
