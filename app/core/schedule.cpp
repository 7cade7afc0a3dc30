/*
 * Places weekly show slots on a single minute count and searches them for the current and the next
 * show. ShowSlot keeps the texts as received and parses them anew whenever a minute is asked for.
 * A day name that is not recognised yields -1 from weekStart(), and both searches skip such slots.
 * Callers get the week minute to search for from weekMinuteOf().
 */
#include "core/schedule.h"

#include "core/live_data.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <limits>

namespace olvani {
namespace {

qint64 decimalOrZero(QStringView text) {
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    // The text must be a number as a whole and fit 64 bits; "15h" or an empty part gives 0.
    return ok ? value : 0;
}

}  // namespace

ShowSlot ShowSlot::fromJson(const nlohmann::json& object) {
    ShowSlot slot;
    slot.day = asStr(jsonMember(object, "day"));
    slot.timeStart = asStr(jsonMember(object, "timeStart"));
    slot.timeEnd = asStr(jsonMember(object, "timeEnd"));
    slot.show = asStr(jsonMember(object, "show"));
    slot.host = asStr(jsonMember(object, "host"));
    return slot;
}

qint64 ShowSlot::_minutes(const QString& text) {
    const qsizetype colon = text.indexOf(u':');
    if (colon < 0) return 0;
    const QStringView rest = QStringView(text).mid(colon + 1);
    const qsizetype second = rest.indexOf(u':');
    const qint64 hours = decimalOrZero(QStringView(text).left(colon));
    // A seconds part is cut off: "20:15:30" gives 20 · 60 + 15 = 1215.
    const qint64 minutes = decimalOrZero(second < 0 ? rest : rest.left(second));
    // Parsed values are 64-bit; keep the product from overflowing on absurd input.
    constexpr qint64 limit = std::numeric_limits<qint64>::max() / 120;
    return std::clamp(hours, -limit, limit) * 60 + std::clamp(minutes, -limit, limit);
}

int ShowSlot::weekdayIndex() const {
    static const std::array<QString, 7> days = {
        QStringLiteral("Montag"),     QStringLiteral("Dienstag"), QStringLiteral("Mittwoch"),
        QStringLiteral("Donnerstag"), QStringLiteral("Freitag"),  QStringLiteral("Samstag"),
        QStringLiteral("Sonntag"),
    };
    const auto it = std::find(days.begin(), days.end(), day);
    // The match is exact, including case; "montag" is unknown.
    return it == days.end() ? -1 : int(it - days.begin());
}

qint64 ShowSlot::weekStart() const {
    const int index = weekdayIndex();
    if (index < 0) return -1;
    return index * minutesPerDay + startMinutes();
}

qint64 ShowSlot::weekEnd() const {
    const int index = weekdayIndex();
    if (index < 0) return -1;
    const qint64 start = startMinutes();
    const qint64 end = endMinutes();
    // Montag 22:00 to 02:00 starts at 1320 and ends at 120 + 1440 = 1560, which is Tuesday 02:00.
    // Equal times make a slot of a full day.
    return index * minutesPerDay + end + (start < end ? 0 : minutesPerDay);
}

QString ShowSlot::timeRange() const {
    return timeStart + QStringLiteral(" – ") + timeEnd;
}

qint64 weekMinuteOf(const QDateTime& localTime) {
    const QDate date = localTime.date();
    const QTime time = localTime.time();
    // dayOfWeek() counts from 1 for Monday. Wednesday 10:30 gives 2 · 1440 + 630 = 3510. The time
    // is used as it stands, with no zone conversion.
    return (date.dayOfWeek() - 1) * minutesPerDay + time.hour() * 60 + time.minute();
}

std::optional<ShowSlot> currentShowAt(const QList<ShowSlot>& schedule, qint64 weekMinute) {
    for (const ShowSlot& slot : schedule) {
        const qint64 start = slot.weekStart();
        if (start == -1) continue;
        // The end is exclusive, so of two adjoining slots the later one is on air at the shared
        // minute.
        if (start <= weekMinute && weekMinute < slot.weekEnd()) return slot;
    }
    return std::nullopt;
}

std::optional<ShowSlot> nextShowAt(const QList<ShowSlot>& schedule, qint64 weekMinute) {
    struct Entry {
        qint64 start;
        // Points into `schedule`, which outlives this list; the result is copied out before
        // returning.
        const ShowSlot* slot;
    };
    QList<Entry> ordered;
    ordered.reserve(schedule.size());
    for (const ShowSlot& slot : schedule) {
        const qint64 start = slot.weekStart();
        if (start != -1) ordered.append({start, &slot});
    }
    if (ordered.isEmpty()) return std::nullopt;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const Entry& a, const Entry& b) { return a.start < b.start; });
    for (const Entry& entry : ordered) {
        // Strictly later, so a slot starting at this very minute does not count as next.
        if (entry.start > weekMinute) return *entry.slot;
    }
    // Nothing starts later this week: with starts at 1320 and 5000, minute 9000 leads back to
    // 1320.
    return *ordered.first().slot;
}

}  // namespace olvani
