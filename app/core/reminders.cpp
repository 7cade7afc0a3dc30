/*
 * Works out when show reminders fall due, matches them against a schedule and stores them as JSON.
 * nextDueAfter turns a slot's weekday and start into a date, and dueBetween applies it to a whole
 * list for one span of time. Weekday, start and show name form the key by which
 * checkAgainstSchedule finds a reminder's slot again. No state is kept here: callers pass in the
 * list and the times.
 */
#include "core/reminders.h"

#include "core/live_data.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace olvani {

using nlohmann::json;

// End, host and station are left out, so a slot keeps its identity when its end or host changes.
QString Reminder::keyOf(const ShowSlot& slot) {
    return slot.day + u'|' + slot.timeStart + u'|' + slot.show;
}

QString Reminder::key() const {
    return keyOf(slot);
}

std::optional<QDateTime> Reminder::nextDueAfter(const QDateTime& after) const {
    const int weekday = slot.weekdayIndex();
    if (weekday < 0) return std::nullopt;
    const qint64 start = slot.startMinutes();
    // _minutes does no range check: "25:00" arrives here as 1500 and would make an invalid QTime.
    if (start < 0 || start >= minutesPerDay) return std::nullopt;
    const QTime startTime(int(start / 60), int(start % 60));
    // The slot's next starts, from this week's on, in local dates and times.
    const QDate monday = after.date().addDays(1 - after.date().dayOfWeek());
    // For a Monday 20:00 show, asked at exactly Monday 19:55, this week fails the strict
    // comparison and next Monday 19:55 is returned. The lead may cross midnight: a Monday 00:03
    // show is due on Sunday 23:58.
    for (int week = -1; week <= 1; ++week) {
        const QDateTime begins(monday.addDays(7 * week + weekday), startTime, after.timeSpec());
        const QDateTime due = begins.addSecs(-60 * reminderLead.count());
        if (due > after) return due;
    }
    return std::nullopt;
}

QString Reminder::text() const {
    return QStringLiteral("Gleich auf ") + stationName + QStringLiteral(": ") + slot.show +
           QStringLiteral(" (") + slot.timeStart + u')';
}

json Reminder::toJson() const {
    return json{
        {"day", slot.day.toStdString()},
        {"timeStart", slot.timeStart.toStdString()},
        {"timeEnd", slot.timeEnd.toStdString()},
        {"show", slot.show.toStdString()},
        {"host", slot.host.toStdString()},
        {"stationId", stationId.toStdString()},
        {"stationName", stationName.toStdString()},
        {"weekly", weekly},
    };
}

std::optional<Reminder> Reminder::fromJson(const json& object) {
    if (!object.is_object()) return std::nullopt;
    Reminder r;
    r.slot = ShowSlot::fromJson(object);
    r.stationId = asStr(jsonMember(object, "stationId"));
    r.stationName = asStr(jsonMember(object, "stationName"));
    const json& weekly = jsonMember(object, "weekly");
    // get<bool> throws on other types, hence the test first; without a JSON true the reminder is a
    // one-time one.
    r.weekly = weekly.is_boolean() && weekly.get<bool>();
    if (r.slot.day.isEmpty() || r.slot.timeStart.isEmpty() || r.slot.show.isEmpty() ||
        r.stationId.isEmpty())
        return std::nullopt;
    if (r.stationName.isEmpty()) r.stationName = r.stationId;
    return r;
}

ReminderCheck checkAgainstSchedule(const QList<Reminder>& reminders,
                                   const QList<ShowSlot>& schedule) {
    ReminderCheck check;
    for (const Reminder& r : reminders) {
        const auto slot = std::find_if(schedule.begin(), schedule.end(), [&](const ShowSlot& s) {
            return Reminder::keyOf(s) == r.key();
        });
        if (slot == schedule.end()) {
            check.dropped << r;
        } else {
            // The copy keeps the station and the weekly flag; just the slot is replaced.
            Reminder updated = r;
            updated.slot = *slot;  // a new end or host travels along
            check.kept << updated;
        }
    }
    return check;
}

QList<DueReminder> dueBetween(const QList<Reminder>& reminders, const QDateTime& from,
                              const QDateTime& to) {
    QList<DueReminder> due;
    for (const Reminder& r : reminders) {
        // Takes the first due time after `from`, so a weekly reminder appears once even in a span
        // of several weeks.
        const std::optional<QDateTime> next = r.nextDueAfter(from);
        if (next && *next <= to) due << DueReminder{r, *next};
    }
    std::stable_sort(due.begin(), due.end(),
                     [](const DueReminder& a, const DueReminder& b) { return a.due < b.due; });
    return due;
}

QByteArray remindersToJson(const QList<Reminder>& reminders) {
    // An explicit array, so that an empty list is written as [] and not as null, which
    // remindersFromJson rejects.
    json list = json::array();
    for (const Reminder& r : reminders) list.push_back(r.toJson());
    return QByteArray::fromStdString(list.dump(2));
}

std::optional<QList<Reminder>> remindersFromJson(QByteArrayView document) {
    // With exceptions turned off, broken JSON gives a discarded value, which is no array either.
    const json parsed = json::parse(document.begin(), document.end(), nullptr, false);
    if (!parsed.is_array()) return std::nullopt;
    QList<Reminder> reminders;
    for (const json& entry : parsed) {
        if (std::optional<Reminder> r = Reminder::fromJson(entry)) reminders << *r;
    }
    return reminders;
}

}  // namespace olvani
