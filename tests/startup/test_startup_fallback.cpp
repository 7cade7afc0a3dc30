// Start-up without a session bus: playback through the plain handler and the
// six-second notice.
#include "playback/fm_base_handler.h"
#include "startup/startup.h"
#include "ui/app_globals.h"
#include "ui/app_state.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QSignalSpy>
#include <QTest>

// Starts the app once in initTestCase(), with a bus that is not connected and a plugin that
// throws, and then examines the state this leaves in the process-wide AppGlobals. The order of the
// slots matters: the notice raised by start-up must still be showing in the first two tests, and
// the last one lets it expire for good.
Q_IMPORT_QML_PLUGIN(OlvaniFMPlugin)

using namespace olvani;

class TestStartupFallback : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY(!AppGlobals::instance()->showAudioStatus());
        QVERIFY(!AppGlobals::instance()->audioServiceReady());
        bool secondPluginRan = false;
        StartupOptions options;
        options.bus = QDBusConnection(QStringLiteral("no bus"));  // never connected
        options.audioSink = QStringLiteral("fakesink");
        options.rootUrl.clear();
        // The throwing plugin comes first, so secondPluginRan shows that its failure does not keep
        // the next one from running.
        options.plugins = {
            {QStringLiteral("broken"), [] { throw std::runtime_error("no native side"); }},
            {QStringLiteral("working"), [&] { secondPluginRan = true; }},
        };
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("Plugin registration failed.*")));
        QTest::ignoreMessage(
            QtWarningMsg,
            QRegularExpression(QStringLiteral("Starting the audio service failed.*")));
        auto started = startApp(options);
        QTRY_VERIFY(started.isFinished());
        QVERIFY(secondPluginRan);
    }

    void fallsBackToPlainHandler() {
        const AppGlobals* globals = AppGlobals::instance();
        QVERIFY(qobject_cast<SimpleAudioHandler*>(audioHandler()));
        QVERIFY(!globals->audioServiceReady());
        QVERIFY(globals->showAudioStatus());
        QCOMPARE(globals->audioStatusText(), u"Hintergrund-Modus nicht verfügbar");
        QCOMPARE(globals->audioStatusColor(), QColor(0xFFFF9800));
    }

    // The state is destroyed at once, long before its 50 ms are over. After 150 ms the notice must
    // still show, so the pending delay has to end with the state that armed it.
    void noticeOutlivesADisposedRootState() {
        OlvaniFMAppState::noticeDuration = std::chrono::milliseconds(50);
        {
            OlvaniFMAppState state;
            state.componentComplete();
        }
        QTest::qWait(150);
        QVERIFY(AppGlobals::instance()->showAudioStatus());
    }

    // Looks at 100 ms, halfway through the 200 ms delay, and then waits for the flag to drop,
    // which must signal exactly one change.
    void noticeClearsAfterItsDelay() {
        OlvaniFMAppState::noticeDuration = std::chrono::milliseconds(200);
        AppGlobals* globals = AppGlobals::instance();
        QSignalSpy changed(globals, &AppGlobals::showAudioStatusChanged);
        OlvaniFMAppState state;
        state.componentComplete();
        QTest::qWait(100);
        QVERIFY(globals->showAudioStatus());
        QTRY_VERIFY(!globals->showAudioStatus());
        QCOMPARE(changed.size(), 1);
        // The flag is never set again: a later root state arms nothing.
        OlvaniFMAppState again;
        // The wait of 300 ms is longer than the 200 ms delay, so a newly armed notice would show
        // up as a second change.
        again.componentComplete();
        QTest::qWait(300);
        QCOMPARE(changed.size(), 1);
    }
};

QTEST_MAIN(TestStartupFallback)
#include "test_startup_fallback.moc"
