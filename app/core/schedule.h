// The weekly broadcast schedule: recurring slots on a week that runs from
// Monday 00:00 (minute 0) to Sunday 24:00, counted in minutes.
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>

namespace olvani {

inline constexpr qint64 minutesPerDay = 1440;

struct ShowSlot {
    QString day;        // German weekday name, "Montag" … "Sonntag"
    QString timeStart;  // HH:MM
    QString timeEnd;    // HH:MM; not after the start means the slot ends the following day
    QString show;
    QString host;

    static ShowSlot fromJson(const nlohmann::json& object);

    // Minutes since midnight of an HH:MM text; unparsable parts count 0, no range check.
    static qint64 _minutes(const QString& text);

    qint64 startMinutes() const { return _minutes(timeStart); }
    qint64 endMinutes() const { return _minutes(timeEnd); }
    int weekdayIndex() const;  // 0 (Montag) … 6 (Sonntag); -1 for any other text
    qint64 weekStart() const;  // -1 when the day is unknown
    qint64 weekEnd() const;    // -1 when the day is unknown; may pass the week's end
    QString timeRange() const;

    bool operator==(const ShowSlot&) const = default;
};

// The week minute of a local date-time; seconds are ignored.
qint64 weekMinuteOf(const QDateTime& localTime);

// The first slot, in schedule order, that is on air at the given week minute.
std::optional<ShowSlot> currentShowAt(const QList<ShowSlot>& schedule, qint64 weekMinute);

// The slot that starts next after the given week minute, wrapping round to the
// earliest slot of the week. Slots with the same start keep their schedule order.
std::optional<ShowSlot> nextShowAt(const QList<ShowSlot>& schedule, qint64 weekMinute);

}  // namespace olvani
