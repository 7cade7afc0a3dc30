/*
 * Serves the bells and lists for show reminders from the alerts object's reminder service and the
 * radio service's schedule. Nothing is cached: each getter builds its list anew, and one changed
 * signal, forwarded from both services, tells QML to read them again. Shows are identified by the
 * key Reminder::keyOf() gives their slot, which QML receives with a row and hands back to
 * setMode() or remove().
 */
#include "ui/radio/show_reminders_state.h"

#include "session/radio_session.h"
#include "ui/ui_log.h"

#include <algorithm>

namespace olvani {

ShowRemindersState::ShowRemindersState(QObject* parent)
    : QObject(parent), _alerts(ListenerAlerts::instance()) {
    // Without reminders no signal is connected, and the getters for the week, the modes and the
    // reminders return empty results.
    if (!_alerts || !_alerts->reminders()) {
        qCDebug(lcUi) << "no reminders: the bells do nothing";
        return;
    }
    connect(_alerts->reminders(), &ReminderService::remindersChanged, this,
            &ShowRemindersState::changed);
    // The service is looked up once, here; if there is none yet, only reminder changes emit
    // changed.
    if (LiveRadioService* service = _service())
        connect(service, &LiveRadioService::changed, this, &ShowRemindersState::changed);
}

// Null when the alerts object or its session is missing. A non-null result therefore also proves
// `_alerts`, which week() relies on.
LiveRadioService* ShowRemindersState::_service() const {
    return _alerts && _alerts->session() ? _alerts->session()->service() : nullptr;
}

QVariantList ShowRemindersState::week() const {
    const LiveRadioService* service = _service();
    if (!service || !_alerts->reminders()) return {};
    QList<ShowSlot> shows;
    // Slots with a negative weekStart() have no place in the order and are left out.
    for (const ShowSlot& slot : service->schedule())
        if (slot.weekStart() >= 0) shows << slot;
    // The sort is stable, so shows with equal starts keep their schedule order: starts 300, 60,
    // -1, 300 become 60, 300, 300, with the first 300 still ahead of the second.
    std::stable_sort(shows.begin(), shows.end(), [](const ShowSlot& a, const ShowSlot& b) {
        return a.weekStart() < b.weekStart();
    });
    const std::optional<ShowSlot> onAir = service->currentShow();
    QVariantList out;
    for (const ShowSlot& slot : shows) {
        QVariantMap row;
        row[QStringLiteral("key")] = Reminder::keyOf(slot);
        row[QStringLiteral("day")] = slot.day;
        row[QStringLiteral("show")] = slot.show;
        row[QStringLiteral("time")] = slot.timeRange();
        row[QStringLiteral("line")] = QString(slot.timeRange() + QStringLiteral(" · ") + slot.host);
        // Compares the whole slot, not the key; with no show on air the flag is false on each row.
        row[QStringLiteral("onAir")] = onAir && *onAir == slot;
        out << row;
    }
    return out;
}

// A show without a reminder has no entry here, so a lookup in QML gives undefined, not None.
QVariantMap ShowRemindersState::modes() const {
    QVariantMap out;
    if (!_alerts || !_alerts->reminders()) return out;
    for (const Reminder& r : _alerts->reminders()->reminders())
        out[r.key()] = r.weekly ? Weekly : Once;
    return out;
}

QVariantList ShowRemindersState::reminders() const {
    QVariantList out;
    if (!_alerts || !_alerts->reminders()) return out;
    for (const Reminder& r : _alerts->reminders()->reminders()) {
        QVariantMap row;
        row[QStringLiteral("key")] = r.key();
        row[QStringLiteral("show")] = r.slot.show;
        // The station name comes from the reminder itself, so it does not follow a later change of
        // the selection.
        QString line = r.slot.day + QStringLiteral(" · ") + r.slot.timeStart +
                       QStringLiteral(" · ") + r.stationName;
        if (r.weekly) line += QStringLiteral(" · jede Woche");
        row[QStringLiteral("line")] = line;
        row[QStringLiteral("mode")] = r.weekly ? Weekly : Once;
        out << row;
    }
    return out;
}

QString ShowRemindersState::stationName() const {
    const RadioSession* session = _alerts ? _alerts->session() : nullptr;
    const std::optional<Station> station = session ? session->selectedStation() : std::nullopt;
    return station ? station->name : QString();
}

// Works only for shows in the current schedule. A reminder whose show has left the schedule cannot
// be cleared with None here; remove() goes by the key alone.
void ShowRemindersState::setMode(const QString& key, int mode) {
    const LiveRadioService* service = _service();
    if (!service) return;
    const QList<ShowSlot>& schedule = service->schedule();
    const auto slot = std::find_if(schedule.begin(), schedule.end(),
                                   [&](const ShowSlot& s) { return Reminder::keyOf(s) == key; });
    if (slot == schedule.end()) {
        qCWarning(lcUi).noquote() << "no show" << key << "in the schedule: no reminder set";
        return;
    }
    // The mode arrives as a plain int, and a value other than Once (1) or Weekly (2), such as 0 or
    // 7, means no reminder.
    const ReminderService::Mode wanted = mode == Weekly ? ReminderService::Mode::weekly
                                         : mode == Once ? ReminderService::Mode::once
                                                        : ReminderService::Mode::none;
    // Choosing the mode already set stops here, so the reminder is not set a second time.
    if (_alerts->reminders()->modeOf(*slot) == wanted) return;
    _alerts->setReminder(*slot, wanted);
}

void ShowRemindersState::remove(const QString& key) {
    if (_alerts && _alerts->reminders()) _alerts->reminders()->removeReminder(key);
}

}  // namespace olvani
