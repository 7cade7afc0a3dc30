// Desktop notifications through the freedesktop notification service
// (org.freedesktop.Notifications on the session bus): show one, replace one in place by its
// id, close it, and hear which of its actions the user chose. Signals from the service are
// taken only from the owner of its bus name, and only for notifications this client showed.
#pragma once

#include <QDBusConnection>
#include <QFuture>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <utility>

namespace olvani {

struct DesktopNotification {
    QString summary;
    QString body;
    // Action keys and their German labels, in the order they are offered.
    QList<std::pair<QString, QString>> actions;
    // The id of a notification of ours to replace in place; 0 for a new one.
    uint replacesId = 0;
    enum class Urgency : uchar { low = 0, normal = 1, critical = 2 };
    Urgency urgency = Urgency::normal;
    // Not kept in the desktop's notification list once it has been shown.
    bool transient = false;
    QString category;  // e.g. "x-olvani.track"; empty: none
};

class DesktopNotifications : public QObject {
    Q_OBJECT
public:
    // `appId` names the app's desktop entry (the service shows its name and icon).
    explicit DesktopNotifications(const QString& appId,
                                  QDBusConnection bus = QDBusConnection::sessionBus(),
                                  QObject* parent = nullptr);

    // The id the service gave the notification; 0 when it could not be shown (no service on
    // the bus, an error reply), which is logged.
    QFuture<uint> show(const DesktopNotification& notification);
    void close(uint id);
    // Whether `id` is one of ours that is still shown, as far as the service's replies and
    // signals have told (an action on it is acted on).
    bool isOpen(uint id) const { return _ours.contains(id); }

signals:
    void actionInvoked(uint id, const QString& actionKey);
    void closed(uint id);

private slots:
    void _onActionInvoked(uint id, const QString& actionKey);
    void _onClosed(uint id, uint reason);

private:
    QString _appId;
    QDBusConnection _bus;
    QSet<uint> _ours;
};

}  // namespace olvani
