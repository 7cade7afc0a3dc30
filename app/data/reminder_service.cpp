/*
 * Keeps the listener's reminders in memory and in a small file, and turns those that fall due into
 * desktop notifications. A single-shot timer drives it: check() handles what fell due between
 * _checkedUntil and now, moves _checkedUntil forward and arms the timer again. Edits and newer
 * schedules end in _save(), which writes the list, emits remindersChanged and re-arms, because the
 * earliest due time may have moved. _shown leads from a notification's id back to the station its
 * button plays.
 */
#include "data/reminder_service.h"

#include "data/desktop_notifications.h"

#include <QLoggingCategory>

#include <algorithm>

namespace olvani {

Q_LOGGING_CATEGORY(lcReminders, "olvani.reminders")

namespace {
constexpr qint64 maxFileBytes = 256 * 1024;
// Sent with the button in _notify() and compared when the click comes back, so both places must
// use this one key.
const QString listenAction = QStringLiteral("listen");
}  // namespace

ReminderService::ReminderService(DesktopNotifications* notifications, const QString& file,
                                 Clock clock, QObject* parent)
    : QObject(parent),
      _notifications(notifications),
      _clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); })),
      _file(file.isEmpty() ? appDataFolder() + QStringLiteral("/reminders.json") : file,
            maxFileBytes, QStringLiteral("reminders")) {
    // With no data, or data that is not a list of reminders, the service starts with an empty
    // list.
    if (const std::optional<QByteArray> data = _file.read()) {
        if (std::optional<QList<Reminder>> read = remindersFromJson(*data))
            _reminders = *read;
        else
            _file.setAside(QStringLiteral("not a list of reminders"));
    }
    _timer.setSingleShot(true);
    _timer.setTimerType(Qt::PreciseTimer);
    connect(&_timer, &QTimer::timeout, this, &ReminderService::check);
    if (_notifications) {
        connect(_notifications, &DesktopNotifications::actionInvoked, this,
                [this](uint id, const QString& key) {
                    // An id that is not in _shown is ignored, as is any other action key.
                    const auto it = _shown.constFind(id);
                    if (it == _shown.constEnd() || key != listenAction) return;
                    emit listenRequested(*it);
                });
        connect(_notifications, &DesktopNotifications::closed, this,
                [this](uint id) { _shown.remove(id); });
    }
    // From now on: what fell due before this start is not sent.
    _checkedUntil = _clock();
    _arm();
}

ReminderService::Mode ReminderService::modeOf(const ShowSlot& slot) const {
    const QString key = Reminder::keyOf(slot);
    for (const Reminder& r : _reminders) {
        if (r.key() == key) return r.weekly ? Mode::weekly : Mode::once;
    }
    return Mode::none;
}

// The old entry goes first, so a key occurs at most once: changing a show from once to weekly
// removes the one-time entry and appends a weekly one.
void ReminderService::setReminder(const ShowSlot& slot, const QString& stationId,
                                  const QString& stationName, Mode mode) {
    const QString key = Reminder::keyOf(slot);
    _reminders.removeIf([&](const Reminder& r) { return r.key() == key; });
    if (mode != Mode::none)
        _reminders << Reminder{slot, stationId, stationName, mode == Mode::weekly};
    _save();
}

void ReminderService::removeReminder(const QString& key) {
    if (_reminders.removeIf([&](const Reminder& r) { return r.key() == key; }) > 0) _save();
}

void ReminderService::onSchedule(const QList<ShowSlot>& schedule) {
    if (schedule.isEmpty()) return;  // a failed load says nothing about the shows
    ReminderCheck check = checkAgainstSchedule(_reminders, schedule);
    // Both parts are compared, so a kept reminder that differs from the stored one is saved even
    // when nothing was dropped; with no difference there is no write and no signal.
    if (check.dropped.isEmpty() && check.kept == _reminders) return;
    for (const Reminder& r : check.dropped)
        qCInfo(lcReminders).noquote() << "reminder dropped: the schedule no longer has"
                                      << r.slot.show << "on" << r.slot.day << r.slot.timeStart;
    _reminders = std::move(check.kept);
    _save();
}

void ReminderService::check() {
    const QDateTime now = _clock();
    const QList<DueReminder> due = dueBetween(_reminders, _checkedUntil, now);
    // The same reading of the clock ends this window and starts the next, so no time between two
    // checks is left out.
    _checkedUntil = now;
    bool changed = false;
    for (const DueReminder& d : due) {
        // The due time lies reminderLead minutes before the show. With a lead of 5, a show at
        // 20:00 is due at 19:55; a check at 19:58 still notifies, one at 20:00 only logs.
        const QDateTime begins = d.due.addSecs(60 * reminderLead.count());
        if (now < begins)
            _notify(d);
        else  // the machine slept through it: the show is on already
            qCInfo(lcReminders).noquote() << "reminder for" << d.reminder.slot.show
                                          << "missed: the show began at" << begins.toString();
        // A one-time reminder is used up once its time has passed, whether it was sent or missed;
        // a weekly one stays for its next show.
        if (!d.reminder.weekly) {
            _reminders.removeIf([&](const Reminder& r) { return r.key() == d.reminder.key(); });
            changed = true;
        }
    }
    if (changed) _save();
    _arm();
}

void ReminderService::_notify(const DueReminder& due) {
    qCInfo(lcReminders).noquote() << "reminder:" << due.reminder.text();
    if (!_notifications) return;
    DesktopNotification n;
    n.summary = due.reminder.text();
    n.body = QStringLiteral("mit ") + due.reminder.slot.host + QStringLiteral(" · ") +
             due.reminder.slot.timeRange();
    n.actions = {{listenAction, QStringLiteral("Jetzt hören")}};
    n.category = QStringLiteral("x-olvani.reminder");
    // The id arrives later, when `due` may be gone, so the continuation carries its own copy of
    // the station.
    const QString station = due.reminder.stationId;
    _notifications->show(n).then(this, [this, station](uint id) {
        if (id) _shown.insert(id, station);
    });
}

// The next check: when the earliest reminder falls due, and at least once a minute, so that
// a changed clock (a suspend, a new time zone) is noticed soon.
void ReminderService::_arm() {
    const QDateTime now = _clock();
    qint64 wait = 60'000;
    for (const Reminder& r : _reminders) {
        // Counted from _checkedUntil, not from now, so a reminder that fell due since the last
        // check is still found; its negative wait becomes 0 and check() runs at once. One due in
        // 30 s gives 30000 ms, one due in an hour leaves the 60000 ms limit.
        if (const std::optional<QDateTime> due = r.nextDueAfter(_checkedUntil))
            wait = std::min(wait, std::max<qint64>(0, now.msecsTo(*due)));
    }
    _timer.start(std::chrono::milliseconds(wait));
}

void ReminderService::_save() {
    _file.write(remindersToJson(_reminders));
    emit remindersChanged();
    _arm();
}

}  // namespace olvani
