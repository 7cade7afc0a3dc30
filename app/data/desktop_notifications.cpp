/*
 * Shows desktop notifications through the session's notification service over D-Bus and reports
 * what happens to them. Calls are asynchronous: the id in the reply is remembered and handed out
 * through a future. That set of ids then filters closing requests and incoming signals, since the
 * service also reports on other programs' notifications.
 */
#include "data/desktop_notifications.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QLoggingCategory>
#include <QPromise>
#include <QVariantMap>

#include <memory>

namespace olvani {

Q_LOGGING_CATEGORY(lcNotify, "olvani.notify")

namespace {
const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");
}  // namespace

// The slots are bound by text, so a changed name or parameter list fails at run time, not when
// compiling.
DesktopNotifications::DesktopNotifications(const QString& appId, QDBusConnection bus,
                                           QObject* parent)
    : QObject(parent), _appId(appId), _bus(std::move(bus)) {
    // By the well-known name: Qt delivers only what its current owner sends.
    _bus.connect(service, path, interface, QStringLiteral("ActionInvoked"), this,
                 SLOT(_onActionInvoked(uint, QString)));
    _bus.connect(service, path, interface, QStringLiteral("NotificationClosed"), this,
                 SLOT(_onClosed(uint, uint)));
}

QFuture<uint> DesktopNotifications::show(const DesktopNotification& n) {
    QStringList actions;
    // The service expects one flat list of alternating keys and labels: "open", "Open", "stop",
    // "Stop".
    for (const auto& [key, label] : n.actions) actions << key << label;
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), _appId);
    // The specification wants urgency as a byte; a plain int would travel as another D-Bus type.
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(uchar(n.urgency)));
    if (n.transient) hints.insert(QStringLiteral("transient"), true);
    if (!n.category.isEmpty()) hints.insert(QStringLiteral("category"), n.category);

    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface,
                                                       QStringLiteral("Notify"));
    // Order and types must match the signature of Notify. The app id fills the icon field, and -1
    // leaves the expiry time to the service.
    call << QStringLiteral("Olvani FM") << n.replacesId << _appId << n.summary << n.body
         << actions << hints << qint32(-1);

    // QPromise cannot be copied, so the handler shares it. If this object goes before the reply,
    // the watcher and handler go too, and the unfinished promise cancels its future.
    auto promise = std::make_shared<QPromise<uint>>();
    promise->start();
    auto* watcher = new QDBusPendingCallWatcher(_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, promise](QDBusPendingCallWatcher* w) {
                const QDBusPendingReply<uint> reply = *w;
                // Stays 0 on an error: the future still finishes, and the caller tells failure by
                // that id.
                uint id = 0;
                if (reply.isError()) {
                    qCWarning(lcNotify).noquote()
                        << "notification error:" << reply.error().name() << reply.error().message();
                } else {
                    id = reply.value();
                    // Recorded before the result is published, so that whoever receives the id can
                    // close() it at once.
                    _ours.insert(id);
                }
                promise->addResult(id);
                promise->finish();
                // The watcher is still delivering its own signal, so it must not be deleted
                // directly.
                w->deleteLater();
            });
    return promise->future();
}

// The id stays in the set until the service confirms with NotificationClosed, so closed() is still
// emitted.
void DesktopNotifications::close(uint id) {
    if (!_ours.contains(id)) return;
    _bus.asyncCall(QDBusMessage::createMethodCall(service, path, interface,
                                                  QStringLiteral("CloseNotification"))
                   << id);
}

void DesktopNotifications::_onActionInvoked(uint id, const QString& actionKey) {
    if (_ours.contains(id)) emit actionInvoked(id, actionKey);
}

void DesktopNotifications::_onClosed(uint id, uint) {
    // remove() succeeds once per id, so a repeated signal emits nothing and later actions for that
    // id are ignored.
    if (_ours.remove(id)) emit closed(id);
}

}  // namespace olvani
