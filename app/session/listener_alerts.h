// What reaches the listener outside the window: the show reminders ("Gleich auf …", whose
// "Jetzt hören" plays the station and brings the window forward) and the calm track
// notifications of the playing station, switched on in the settings ("Merken" keeps the
// track, "Pause" pauses). The switch is kept in the preferences; the reminders in their
// own file (data/reminder_service.h).
#pragma once

#include "data/reminder_service.h"

#include <QObject>
#include <QPointer>

namespace olvani {

class KeptSongService;
class RadioSession;
class TrackNotifier;

class ListenerAlerts : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool trackNotifications READ trackNotifications WRITE setTrackNotifications NOTIFY
                   trackNotificationsChanged)
public:
    // The preference that holds the track-notification switch ("true" / "false").
    static const QString trackNotificationsKey;

    // None of the parts is owned; `keptSongs` may be null (then "Merken" does nothing).
    ListenerAlerts(RadioSession* session, ReminderService* reminders, TrackNotifier* tracks,
                   KeptSongService* keptSongs, QObject* parent = nullptr);
    ~ListenerAlerts() override;

    // The process's one (start-up's, or a test's while it lives); null before.
    static ListenerAlerts* instance();

    ReminderService* reminders() const { return _reminders; }
    RadioSession* session() const { return _session; }

    bool trackNotifications() const;
    void setTrackNotifications(bool on);
    // Whether one of the app's windows is the active one (no track notifications then).
    void setWindowActive(bool active);

    // Sets the reminder of `slot` for the selected station (Mode::none removes it).
    void setReminder(const ShowSlot& slot, ReminderService::Mode mode);

signals:
    void trackNotificationsChanged();
    // A reminder's "Jetzt hören" started its station: the window should come forward.
    void raiseRequested();

private:
    void _onListen(const QString& stationId);
    void _feedTrack();
    void _keepTrack();

    QPointer<RadioSession> _session;
    QPointer<ReminderService> _reminders;
    QPointer<TrackNotifier> _tracks;
    QPointer<KeptSongService> _keptSongs;
    // The switch was changed before its stored value arrived: that value is stale.
    bool _switchTouched = false;
};

}  // namespace olvani
