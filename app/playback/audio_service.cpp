/*
 * Puts a playback handler on the given D-Bus connection as an MPRIS media player. init() builds
 * the handler through the caller's factory, wraps it in a service owned by the application object,
 * exports that and then announces the player. Failed checks throw std::runtime_error, and
 * instance() stays null until both registrations have succeeded.
 */
#include "playback/audio_service.h"

#include "playback/audio_log.h"
#include "playback/fm_base_handler.h"
#include "playback/mpris.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>

#include <stdexcept>

namespace olvani {

namespace {

AudioService* s_instance = nullptr;
const QString kObjectPath = QStringLiteral("/org/mpris/MediaPlayer2");

[[noreturn]] void fail(const QString& reason) {
    throw std::runtime_error(reason.toStdString());
}

}  // namespace

AudioService::AudioService(FmBaseHandler* handler, const AudioServiceConfig& config,
                           const QDBusConnection& bus)
    : QObject(QCoreApplication::instance()), _handler(handler), _config(config), _bus(bus) {
    // The service owns the handler from here, so deleting the service after a failed registration
    // frees the handler too.
    _handler->setParent(this);
    new MprisRoot(this);
    _mprisPlayer = new MprisPlayer(this);
}

AudioService* AudioService::instance() {
    return s_instance;
}

FmBaseHandler* AudioService::init(const Factory& factory, const AudioServiceConfig& config,
                                  const QDBusConnection& bus) {
    if (s_instance) fail(QStringLiteral("the audio service runs already"));
    if (!bus.isConnected()) fail(u"no D-Bus session bus: " + bus.lastError().message());
    FmBaseHandler* handler = factory();
    if (!handler) fail(QStringLiteral("the handler factory returned no handler"));
    auto* service = new AudioService(handler, config, bus);
    // ExportAdaptors publishes the adaptors attached in the constructor. The object goes before
    // the name, so a client that sees the name finds it in place.
    if (!service->_bus.registerObject(kObjectPath, service, QDBusConnection::ExportAdaptors)) {
        delete service;
        fail(QStringLiteral("cannot export ") + kObjectPath);
    }
    if (!service->_bus.registerService(serviceName)) {
        const QString error = service->_bus.lastError().message();
        service->_bus.unregisterObject(kObjectPath);
        delete service;
        fail(u"cannot take the bus name " + serviceName + u": " + error);
    }
    s_instance = service;
    qCInfo(lcAudio).noquote() << "media controls registered as" << serviceName;
    service->_mprisPlayer->announce();
    return handler;
}

}  // namespace olvani
