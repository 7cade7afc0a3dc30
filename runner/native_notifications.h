// The runner's side of notification permissions: whether the desktop lets this
// program show notifications, and opening the desktop's notification settings.
#pragma once

#include <QFuture>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace olvani::native {

// GNOME's notification settings (org.gnome.desktop.notifications): notifications are
// allowed when banners are shown at all (no "do not disturb") and the program's own
// entry (keyed by its desktop entry, `appId`) is enabled. None where the desktop keeps
// no such settings.
std::optional<bool> gnomeNotificationsAllowed(const QString& appId);
// What the program reports: GNOME's answer, or allowed where the desktop has none.
bool notificationsAllowed(const QString& appId);

// A settings program to start, without a shell: its path and arguments.
struct SettingsCommand {
    QString program;
    QStringList arguments;
};
// The first of the known notification-settings pages whose program is on `path`
// (the PATH when empty): GNOME's, then KDE's.
std::optional<SettingsCommand> notificationSettingsCommand(const QStringList& path = {});
// Answers "openNotificationSettings": starts the settings program detached; fails
// when there is none or it cannot be started.
QFuture<QVariant> openNotificationSettings();

}  // namespace olvani::native
