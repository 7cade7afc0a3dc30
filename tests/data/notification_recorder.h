// The test notification service (olvani_notification_recorder) on a private session bus:
// starts it, reads the Notify calls it recorded, and clicks an action or the close button
// as a user would.
#pragma once

#include "private_bus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace olvani::test {

class NotificationRecorder {
public:
    // False with error() when the bus or the service did not start.
    bool start() {
        if (_bus.address().isEmpty()) return fail(QStringLiteral("no private D-Bus daemon"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), _bus.address());
        _process.setProcessEnvironment(env);
        _process.start(QStringLiteral(OLVANI_NOTIFICATION_RECORDER), {callsFile()});
        if (!_process.waitForReadyRead(10'000) || !_process.readLine().startsWith("ready"))
            return fail(QStringLiteral("the recorder did not start: ") +
                        QString::fromUtf8(_process.readAllStandardError()));
        _connection = QDBusConnection::connectToBus(_bus.address(), QStringLiteral("recorder"));
        return _connection.isConnected() || fail(QStringLiteral("cannot connect to the bus"));
    }
    ~NotificationRecorder() {
        QDBusConnection::disconnectFromBus(QStringLiteral("recorder"));
        _process.kill();
        _process.waitForFinished();
    }

    QString busAddress() const { return _bus.address(); }
    QDBusConnection connection() const { return _connection; }
    QString error() const { return _error; }
    QString callsFile() const { return _dir.filePath(QStringLiteral("calls.jsonl")); }

    // Every Notify call so far, oldest first.
    QList<QJsonObject> calls() const {
        QList<QJsonObject> out;
        QFile file(callsFile());
        if (!file.open(QIODevice::ReadOnly)) return out;
        while (!file.atEnd()) {
            const QByteArray line = file.readLine().trimmed();
            if (!line.isEmpty()) out << QJsonDocument::fromJson(line).object();
        }
        return out;
    }
    // Clicks action `key` of notification `id`, as the user would; false when it is not open.
    bool invoke(uint id, const QString& key) { return control("InvokeAction", {id, key}); }
    bool dismiss(uint id) { return control("Dismiss", {id}); }

private:
    bool fail(const QString& message) {
        _error = message;
        return false;
    }
    bool control(const char* method, const QVariantList& args) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/recorder"),
            QStringLiteral("de.olvani.test.Recorder"), QString::fromLatin1(method));
        call.setArguments(args);
        const QDBusMessage reply = _connection.call(call);
        return reply.type() == QDBusMessage::ReplyMessage && reply.arguments().value(0).toBool();
    }

    PrivateBus _bus;
    QTemporaryDir _dir;
    QProcess _process;
    QDBusConnection _connection{QString()};
    QString _error;
};

}  // namespace olvani::test
