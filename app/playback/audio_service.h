// AudioService: the background audio service. It builds the one handler
// through a factory and publishes the handler's media item and playback state
// to the desktop's media controls over MPRIS2 on the D-Bus session bus
// (org.mpris.MediaPlayer2.olvani_fm); the desktop's Play, Pause, PlayPause,
// Stop and Raise come back to the handler and as raiseRequested().
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>

#include <chrono>
#include <functional>

namespace olvani {

class FmBaseHandler;

// The service configuration. Fields with a desktop counterpart are marked;
// the others are kept as data for platforms with a notification service.
struct AudioServiceConfig {
    bool androidResumeOnClick = true;
    QString androidNotificationChannelId;
    QString androidNotificationChannelName;
    QString androidNotificationChannelDescription;
    quint32 notificationColor = 0;
    QString androidNotificationIcon;
    bool androidShowNotificationBadge = false;
    bool androidNotificationClickStartsActivity = true;  // desktop: MPRIS CanRaise
    bool androidNotificationOngoing = false;
    bool androidStopForegroundOnPause = true;  // desktop: the service stays registered anyway
    QSize artDownscaleSize;
    std::chrono::seconds fastForwardInterval{10};
    std::chrono::seconds rewindInterval{10};
    bool preloadArtwork = false;
    QString desktopEntry;  // desktop: MPRIS DesktopEntry (the .desktop file's base name)
};

class AudioService : public QObject {
    Q_OBJECT
public:
    using Factory = std::function<FmBaseHandler*()>;

    static inline const QString serviceName = QStringLiteral("org.mpris.MediaPlayer2.olvani_fm");

    // Builds the handler through `factory` and registers it on `bus` (the
    // session bus by default). Throws std::runtime_error when there is no bus,
    // the name cannot be taken or the service runs already. The service owns
    // the handler and lives for the rest of the process.
    static FmBaseHandler* init(const Factory& factory, const AudioServiceConfig& config = {},
                               const QDBusConnection& bus = QDBusConnection::sessionBus());
    // The running service, or null before a successful init.
    static AudioService* instance();

    FmBaseHandler* handler() const { return _handler; }
    const AudioServiceConfig& config() const { return _config; }

signals:
    // The desktop asked to bring the program's window forward.
    void raiseRequested();

private:
    AudioService(FmBaseHandler* handler, const AudioServiceConfig& config,
                 const QDBusConnection& bus);
    friend class MprisRoot;
    friend class MprisPlayer;

    FmBaseHandler* _handler;
    AudioServiceConfig _config;
    QDBusConnection _bus;
};

}  // namespace olvani
