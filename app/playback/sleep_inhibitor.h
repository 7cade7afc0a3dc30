// Keeps the system awake while the radio plays, through logind's inhibitor locks
// (org.freedesktop.login1.Manager.Inhibit on the system bus): an "idle" block lock,
// so the system does not suspend by itself in the middle of a programme, and a
// "sleep" delay lock, so a suspend the listener asks for waits until playback has
// paused (the sleep is an interruption, see AudioSession). Both are held exactly
// while audio plays or the listener wants it and it is connecting or reconnecting,
// and are released on pause, stop, an interruption and quit.
#pragma once

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QPointer>
#include <QString>

#include <vector>

namespace olvani {

class FmBaseHandler;

class SleepInhibitor : public QObject {
    Q_OBJECT
public:
    // Follows `handler` for the rest of its life; `bus` is where logind is (the system bus).
    SleepInhibitor(FmBaseHandler* handler, const QDBusConnection& bus, QObject* parent = nullptr);
    ~SleepInhibitor() override;

    // Whether the locks are wanted at the moment (they are taken asynchronously).
    bool wanted() const { return _wanted; }
    // How many locks logind granted and this object holds.
    int held() const;

signals:
    void heldChanged(int locks);

private:
    struct Lock {
        QString what;
        QString mode;
        QDBusUnixFileDescriptor fd;
        bool pending = false;
    };

    void _update();
    void _take(Lock& lock);
    void _release();

    QPointer<FmBaseHandler> _handler;
    QDBusConnection _bus;
    std::vector<Lock> _locks;
    bool _wanted = false;
    bool _warned = false;
};

}  // namespace olvani
