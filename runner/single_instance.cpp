/*
 * Uses ownership of a session-bus name as the lock between starts: claim() wins by registering the
 * name, and a loser calls Raise() on the owner, which passes it on as raiseRequested.
 */
#include "single_instance.h"

#include <QDBusMessage>
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcNative)

namespace olvani::native {

bool SingleInstance::claim(const QDBusConnection& bus) {
    if (!bus.isConnected()) {
        qCInfo(lcNative) << "single instance: no session bus, running without the check";
        return true;
    }
    QDBusConnection connection(bus);
    // The object is registered before the name, so whoever finds the name taken can already reach
    // Raise().
    connection.registerObject(objectPath, this, QDBusConnection::ExportAllSlots);
    if (connection.registerService(serviceName)) return true;
    connection.unregisterObject(objectPath);

    QDBusMessage call =
        QDBusMessage::createMethodCall(serviceName, objectPath, QString(), QStringLiteral("Raise"));
    // Waits five seconds at most; with or without an answer, this start gives way.
    const QDBusMessage reply = connection.call(call, QDBus::Block, 5000);
    if (reply.type() == QDBusMessage::ErrorMessage)
        qCWarning(lcNative).noquote()
            << "single instance: Olvani FM runs already, but did not answer:"
            << reply.errorMessage();
    else
        qCInfo(lcNative) << "single instance: Olvani FM runs already; raised its window";
    return false;
}

void SingleInstance::Raise() {
    qCInfo(lcNative) << "single instance: a second start asks for the window";
    emit raiseRequested();
}

}  // namespace olvani::native
