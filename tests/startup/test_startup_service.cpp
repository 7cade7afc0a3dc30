// Normal start-up on a private session bus: the media controls service starts
// even when the audio session cannot be configured, no notice is shown, and
// the themed root window comes up.
#include "playback/audio_service.h"
#include "playback/audio_session.h"
#include "playback/fm_base_handler.h"
#include "startup/startup.h"
#include "ui/app_globals.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTest>

// Brings up a private bus daemon, makes the audio session fail on purpose and starts the app once;
// the tests then only read the result. The daemon has to be running and connected before
// startApp(), and it stays up until cleanupTestCase(), because a test still asks it for the
// registered service.
Q_IMPORT_QML_PLUGIN(OlvaniFMPlugin)

using namespace olvani;

class TestStartupService : public QObject {
    Q_OBJECT
    QProcess _bus;

private slots:
    void initTestCase() {
        // Without forking, the daemon stays the direct child of _bus, so terminate() reaches it.
        // It prints its address to standard output.
        _bus.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--session"), QStringLiteral("--nofork"),
                    QStringLiteral("--print-address=1")});
        QVERIFY(_bus.waitForStarted());
        // Waits for a whole line, so that readLine() cannot return half an address.
        QTRY_VERIFY(_bus.canReadLine());
        const QString address = QString::fromUtf8(_bus.readLine()).trimmed();
        auto bus = QDBusConnection::connectToBus(address, QStringLiteral("private session"));
        QVERIFY(bus.isConnected());

        // Has to come before startApp(), which is where the failure and its warning are expected.
        AudioSession::instance()->failNextConfigure(QStringLiteral("no audio focus"));
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral(
                                 "Configuring the audio session failed.*no audio focus.*")));
        StartupOptions options;
        options.bus = bus;
        options.audioSink = QStringLiteral("fakesink");
        auto started = startApp(options);
        QTRY_VERIFY(started.isFinished());
    }

    void cleanupTestCase() {
        _bus.terminate();
        _bus.waitForFinished();
    }

    void serviceStartsWithoutNotice() {
        const AppGlobals* globals = AppGlobals::instance();
        QVERIFY(qobject_cast<OlvaniAudioHandler*>(audioHandler()));
        QVERIFY(globals->audioServiceReady());
        QVERIFY(!globals->showAudioStatus());
        QVERIFY(globals->audioStatusText().isEmpty());
        // An empty preset shows that the configuration really failed, although the service is
        // ready.
        QVERIFY(!AudioSession::instance()->preset().has_value());
        // Fetches the connection made in initTestCase() by its name and asks the bus itself about
        // the service.
        auto bus = QDBusConnection(QStringLiteral("private session"));
        QVERIFY(bus.interface()->isServiceRegistered(AudioService::serviceName));
    }

    void rootWindowIsThemed() {
        QVERIFY(rootEngine());
        QCOMPARE(rootEngine()->rootObjects().size(), 1);
        auto* window = qobject_cast<QQuickWindow*>(rootEngine()->rootObjects().first());
        QVERIFY(window);
        QCOMPARE(window->title(), u"Olvani FM");
        QCOMPARE(window->color(), QColor(0xFF0F0F23));
    }
};

QTEST_MAIN(TestStartupService)
#include "test_startup_service.moc"
