// Show reminders: the reminders the listener set, kept in a file of the app's data folder,
// and the desktop notification five minutes before each show starts ("Gleich auf …") with
// the action "Jetzt hören". Only while the app runs: a reminder whose time passed while the
// app was closed (or the machine slept through the show's start) is not sent later.
#pragma once

#include "core/reminders.h"
#include "data/user_file.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QTimer>

#include <functional>

namespace olvani {

class DesktopNotifications;

class ReminderService : public QObject {
    Q_OBJECT
public:
    // How the listener wants to be reminded of a show.
    enum class Mode { none, once, weekly };
    Q_ENUM(Mode)

    using Clock = std::function<QDateTime()>;

    // Reads the file at `file` (by default reminders.json in the app's data folder). The
    // clock gives local time (by default the system's; tests pass their own and call check()).
    ReminderService(DesktopNotifications* notifications, const QString& file = {},
                    Clock clock = {}, QObject* parent = nullptr);

    const QList<Reminder>& reminders() const { return _reminders; }
    Mode modeOf(const ShowSlot& slot) const;
    // Sets (or changes) the reminder of `slot`, for the station selected now; Mode::none
    // removes it. Written to the file at once.
    void setReminder(const ShowSlot& slot, const QString& stationId, const QString& stationName,
                     Mode mode);
    void removeReminder(const QString& key);

    // A newer schedule arrived: reminders for slots it no longer has are dropped (logged).
    void onSchedule(const QList<ShowSlot>& schedule);

    // Sends what fell due since the last check (called by the service's own timer).
    void check();

signals:
    void remindersChanged();
    // "Jetzt hören" on a reminder: play this station and bring the window forward.
    void listenRequested(const QString& stationId);

private:
    void _save();
    void _arm();
    void _notify(const DueReminder& due);

    DesktopNotifications* _notifications;
    Clock _clock;
    UserFile _file;
    QList<Reminder> _reminders;
    QDateTime _checkedUntil;
    QTimer _timer;
    // Notification id → the station its "Jetzt hören" plays.
    QHash<uint, QString> _shown;
};

}  // namespace olvani
