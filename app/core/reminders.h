// Show reminders: a listener asks to be told five minutes before a show of the weekly
// schedule starts, once or every week. A reminder names the slot it was set on (weekday,
// start, end, show, host) and the station that was selected then, which "Jetzt hören" plays.
#pragma once

#include "core/schedule.h"

#include <nlohmann/json_fwd.hpp>

#include <QDateTime>
#include <QList>
#include <QString>

#include <chrono>
#include <optional>

namespace olvani {

inline constexpr std::chrono::minutes reminderLead{5};

struct Reminder {
    ShowSlot slot;
    QString stationId;
    QString stationName;
    bool weekly = false;

    // The identity of the slot: weekday, start and show name ("Montag|20:00|Rock am Montag").
    // A reminder is set at most once per slot.
    QString key() const;
    static QString keyOf(const ShowSlot& slot);

    // When the reminder is due next after `after` (exclusive): five minutes before the next
    // start of its slot, in local time. None for a slot whose weekday is unknown.
    std::optional<QDateTime> nextDueAfter(const QDateTime& after) const;

    // The notification's text: "Gleich auf Olvani Rock: Rock am Montag (20:00)".
    QString text() const;

    nlohmann::json toJson() const;
    // None for an object that lacks the slot's weekday, start or show, or the station.
    static std::optional<Reminder> fromJson(const nlohmann::json& object);

    bool operator==(const Reminder&) const = default;
};

// The reminders that are still in `schedule` (same weekday, start and show), and the ones
// that are not (the show was moved or dropped), in their order.
struct ReminderCheck {
    QList<Reminder> kept;
    QList<Reminder> dropped;
};
ReminderCheck checkAgainstSchedule(const QList<Reminder>& reminders,
                                   const QList<ShowSlot>& schedule);

// The reminders due in the span (from, to]: each with its due time, earliest first.
struct DueReminder {
    Reminder reminder;
    QDateTime due;
};
QList<DueReminder> dueBetween(const QList<Reminder>& reminders, const QDateTime& from,
                              const QDateTime& to);

// The whole list as the JSON document kept on disk, and read back; a document that is not
// a list of reminders gives none, an entry that is not a reminder is skipped.
QByteArray remindersToJson(const QList<Reminder>& reminders);
std::optional<QList<Reminder>> remindersFromJson(QByteArrayView document);

}  // namespace olvani
