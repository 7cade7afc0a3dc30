// AudioService: the background audio service. It builds the one handler
// through a factory and publishes the handler's media item and playback state
// to the desktop's media controls over MPRIS2 on the D-Bus session bus
// (org.mpris.MediaPlayer2.olvani_fm); the desktop's Play, Pause, PlayPause,
// Stop and Raise come back to the handler and as raiseRequested().
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <functional>

namespace olvani {

class FmBaseHandler;
class MprisPlayer;

// What the media controls offer the desktop, which draws the controls itself.
struct AudioServiceConfig {
    bool canRaise = true;  // the desktop may bring the window forward (MPRIS CanRaise)
    QString desktopEntry;  // the .desktop file's base name (MPRIS DesktopEntry)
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
    // The bus the media controls are published on.
    const QDBusConnection& bus() const { return _bus; }

signals:
    // The desktop asked to bring the program's window forward.
    void raiseRequested();

private:
    AudioService(FmBaseHandler* handler, const AudioServiceConfig& config,
                 const QDBusConnection& bus);

    FmBaseHandler* _handler;
    AudioServiceConfig _config;
    QDBusConnection _bus;
    MprisPlayer* _mprisPlayer = nullptr;
};

}  // namespace olvani
