// The runner's native side of notification permissions: GNOME's settings (in GIO's memory
// backend, see CMakeLists.txt) and opening the settings page as a program of its own.
// GIO's headers name a member "signals", which Qt defines as a keyword: they come first.
#include <gio/gio.h>
// clang-format off
#include "data/method_channel.h"
// clang-format on
#include "native_notifications.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace olvani;
using namespace olvani::native;

namespace {

void setBoolean(const char* schema, const char* path, const char* key, bool value) {
    GSettings* settings = path ? g_settings_new_with_path(schema, path) : g_settings_new(schema);
    g_settings_set_boolean(settings, key, value);
    g_object_unref(settings);
}

bool gnomeSchemasInstalled() {
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    GSettingsSchema* schema =
        source ? g_settings_schema_source_lookup(source, "org.gnome.desktop.notifications", TRUE)
               : nullptr;
    if (schema) g_settings_schema_unref(schema);
    return schema;
}

// A stand-in settings program that writes its arguments, one a line, to `out`.
bool writeFakeProgram(const QString& path, const QString& out) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + out.toUtf8() +
               "'\n");
    file.close();
    return file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

}  // namespace

class TestNativeDesktop : public QObject {
    Q_OBJECT

private slots:
    void gnomeSettings_data();
    void gnomeSettings();
    void settingsProgramLookup();
    void openNotificationSettingsStartsTheProgram();
};

void TestNativeDesktop::gnomeSettings_data() {
    QTest::addColumn<bool>("banners");
    QTest::addColumn<bool>("ownEntry");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("both on") << true << true << true;
    QTest::newRow("the program switched off") << true << false << false;
    QTest::newRow("do not disturb") << false << true << false;
}

void TestNativeDesktop::gnomeSettings() {
    if (!gnomeSchemasInstalled()) QSKIP("GNOME's notification schemas are not installed");
    QFETCH(bool, banners);
    QFETCH(bool, ownEntry);
    QFETCH(bool, allowed);
    setBoolean("org.gnome.desktop.notifications", nullptr, "show-banners", banners);
    setBoolean("org.gnome.desktop.notifications.application",
               "/org/gnome/desktop/notifications/application/de-olvani-olvanifm/", "enable",
               ownEntry);
    QCOMPARE(gnomeNotificationsAllowed(u"de.olvani.OlvaniFM"_qs), std::optional<bool>(allowed));
    QCOMPARE(notificationsAllowed(u"de.olvani.OlvaniFM"_qs), allowed);
    // Another program's entry is its own: unset, it is on.
    QCOMPARE(gnomeNotificationsAllowed(u"other-player"_qs), std::optional<bool>(banners));
}

void TestNativeDesktop::settingsProgramLookup() {
    QTemporaryDir gnome, kde, none;
    QVERIFY(writeFakeProgram(gnome.filePath(u"gnome-control-center"_qs), {}));
    QVERIFY(writeFakeProgram(kde.filePath(u"systemsettings"_qs), {}));

    auto found = notificationSettingsCommand({kde.path(), gnome.path()});
    QVERIFY(found);
    QCOMPARE(found->program, gnome.filePath(u"gnome-control-center"_qs));  // GNOME's first
    QCOMPARE(found->arguments, QStringList{u"notifications"_qs});
    found = notificationSettingsCommand({kde.path()});
    QVERIFY(found);
    QCOMPARE(found->arguments, QStringList{u"kcm_notifications"_qs});
    QVERIFY(!notificationSettingsCommand({none.path()}));
}

// Started as a program with its arguments, no shell between: what it gets is exactly them.
void TestNativeDesktop::openNotificationSettingsStartsTheProgram() {
    QTemporaryDir bin;
    const QString out = bin.filePath(u"arguments"_qs);
    QVERIFY(writeFakeProgram(bin.filePath(u"gnome-control-center"_qs), out));
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin.path().toUtf8());
    QFuture<QVariant> opened = openNotificationSettings();
    QVERIFY(opened.isFinished());
    QVERIFY(!opened.result().isValid());
    const auto written = [&out] {
        QFile file(out);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    QTRY_COMPARE(written(), QByteArray("notifications\n"));

    // Without a settings program the call fails, which the program logs.
    qputenv("PATH", QTemporaryDir().path().toUtf8());
    QFuture<QVariant> missing = openNotificationSettings();
    qputenv("PATH", path);
    QVERIFY(missing.isFinished());
    QVERIFY_THROWS_EXCEPTION(MethodCallError, missing.result());
}

QTEST_GUILESS_MAIN(TestNativeDesktop)
#include "test_native_desktop.moc"
