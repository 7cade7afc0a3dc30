// GIO's headers name a member "signals", which Qt defines as a keyword: they come first.
#include <gio/gio.h>
// clang-format off
#include "native_notifications.h"
// clang-format on

#include "data/method_channel.h"

#include <QLoggingCategory>
#include <QProcess>
#include <QStandardPaths>

// Defined outside the namespace because single_instance.cpp declares the same category at global
// scope and links to this definition.
Q_LOGGING_CATEGORY(lcNative, "olvani.native")

namespace olvani::native {

namespace {

// A schema of the default source, or null when it is not installed.
GSettingsSchema* lookupSchema(const char* id) {
    // GLib returns null here when it finds no compiled schemas at all. TRUE in the lookup also
    // searches the parent sources, such as the system-wide folders behind a user's own.
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    return source ? g_settings_schema_source_lookup(source, id, TRUE) : nullptr;
}

// GLib ends the process when asked for a schema or key that does not exist, so both are checked
// before g_settings_get_boolean() and a missing one reads as none. `path` is needed only for a
// schema without a fixed path of its own.
std::optional<bool> readBoolean(const char* schemaId, const char* key,
                                const QByteArray& path = {}) {
    GSettingsSchema* schema = lookupSchema(schemaId);
    if (!schema) return std::nullopt;
    std::optional<bool> value;
    if (g_settings_schema_has_key(schema, key)) {
        GSettings* settings =
            g_settings_new_full(schema, nullptr, path.isEmpty() ? nullptr : path.constData());
        value = g_settings_get_boolean(settings, key);
        g_object_unref(settings);
    }
    // The lookup handed over a reference; it must be released on the path without the key too.
    g_settings_schema_unref(schema);
    return value;
}

}  // namespace

std::optional<bool> gnomeNotificationsAllowed(const QString& appId) {
    const std::optional<bool> banners =
        readBoolean("org.gnome.desktop.notifications", "show-banners");
    if (!banners) return std::nullopt;
    // GNOME keys the program's entry by its desktop entry, lower case, '.' as '-'.
    const QString key = appId.toLower().replace(u'.', u'-');
    // For "olvani-fm" the path becomes "/org/gnome/desktop/notifications/application/olvani-fm/";
    // GSettings requires the slash at both ends.
    const std::optional<bool> own =
        readBoolean("org.gnome.desktop.notifications.application", "enable",
                    "/org/gnome/desktop/notifications/application/" + key.toUtf8() + '/');
    // Banners switched off win over the program's own entry, while an entry that cannot be read
    // counts as enabled.
    return *banners && own.value_or(true);
}

bool notificationsAllowed(const QString& appId) {
    const std::optional<bool> gnome = gnomeNotificationsAllowed(appId);
    qCInfo(lcNative) << "notifications allowed:"
                     << (gnome ? (*gnome ? "yes (GNOME)" : "no (GNOME)") : "yes (no settings)");
    return gnome.value_or(true);
}

std::optional<SettingsCommand> notificationSettingsCommand(const QStringList& path) {
    const QList<SettingsCommand> known{
        {QStringLiteral("gnome-control-center"), {QStringLiteral("notifications")}},
        {QStringLiteral("systemsettings"), {QStringLiteral("kcm_notifications")}},
    };
    for (const SettingsCommand& command : known) {
        // The full path found here is what gets started, so the check and the start agree on the
        // program.
        const QString found = QStandardPaths::findExecutable(command.program, path);
        if (!found.isEmpty()) return SettingsCommand{found, command.arguments};
    }
    return std::nullopt;
}

QFuture<QVariant> openNotificationSettings() {
    const std::optional<SettingsCommand> command = notificationSettingsCommand();
    if (!command)
        return MethodChannel::error(QStringLiteral("unavailable"),
                                    QStringLiteral("no notification settings program found"));
    // Success means only that the program started; its exit is not waited for.
    if (!QProcess::startDetached(command->program, command->arguments))
        return MethodChannel::error(QStringLiteral("failed"),
                                    u"could not start " + command->program);
    qCInfo(lcNative).noquote() << "opened the notification settings:" << command->program
                               << command->arguments.join(u' ');
    return MethodChannel::reply();
}

}  // namespace olvani::native
