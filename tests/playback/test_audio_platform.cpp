// The audio session and the application lifecycle layer.
#include "playback/app_lifecycle.h"
#include "playback/audio_session.h"
#include "private_bus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <memory>

using namespace olvani;

// The tests work on the process-wide AudioSession and AppLifecycle instances, so what one test
// leaves behind is the starting point of the next. QTest runs the slots in the order of their
// declaration, and that order matters. The session test expects that nothing has been configured
// yet, and the window test expects the lifecycle in its starting state. Sleep signals come over a
// private bus, window changes from a real QWindow, and the remaining states from simulate().
class TestAudioPlatform : public QObject {
    Q_OBJECT

private slots:
    void configureStoresOrFails();
    void systemSleepIsAnInterruption();
    // Has to stay ahead of the next slot, whose simulate() calls move the shared lifecycle away
    // from its starting state.
    void lifecycleFollowsTheWindows();
    void lifecycleCallsTheCallbackOfEachState();
};

void TestAudioPlatform::configureStoresOrFails() {
    AudioSession* session = AudioSession::instance();
    QCOMPARE(session, AudioSession::instance());
    QCOMPARE(session->preset(), std::nullopt);

    session->failNextConfigure(u"kein Audiogerät"_qs);
    QFuture<void> failed = session->configure(AudioSessionPreset::music);
    QVERIFY(failed.isFinished());
    // waitForFinished() rethrows the exception stored in the future. The failure was meant for one
    // call only, so the same request succeeds further down.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, failed.waitForFinished());
    QCOMPARE(session->preset(), std::nullopt);

    QFuture<void> done = session->configure(AudioSessionPreset::music);
    done.waitForFinished();
    QCOMPARE(session->preset(), AudioSessionPreset::music);
}

void TestAudioPlatform::lifecycleCallsTheCallbackOfEachState() {
    QStringList calls;
    auto record = [&](const char* name) {
        return [&calls, name] { calls << QString::fromUtf8(name); };
    };
    auto owner = std::make_unique<QObject>();
    // No variable keeps the listener: it lives as long as the QObject passed to it, which the
    // owner.reset() below makes use of.
    new AppLifecycleListener(owner.get(), {.onResume = record("resume"),
                                           .onInactive = record("inactive"),
                                           .onHide = record("hide"),
                                           .onPause = record("pause"),
                                           .onDetach = record("detach")});
    AppLifecycle* lifecycle = AppLifecycle::instance();
    // Brings the shared lifecycle to a known state whatever ran before. If that was a change, it
    // called onResume, so the list is cleared before the counting starts.
    lifecycle->simulate(AppLifecycleState::resumed);
    calls.clear();

    lifecycle->simulate(AppLifecycleState::inactive);
    lifecycle->simulate(AppLifecycleState::inactive);  // no change, no call
    lifecycle->simulate(AppLifecycleState::hidden);
    lifecycle->simulate(AppLifecycleState::paused);
    lifecycle->simulate(AppLifecycleState::resumed);
    // Five simulated states give four calls, because the repeated inactive is no change. onDetach
    // is set but must not show up.
    QCOMPARE(calls, (QStringList{u"inactive"_qs, u"hide"_qs, u"pause"_qs, u"resume"_qs}));

    // A listener without a callback for a state, and a dead listener, stay quiet.
    owner.reset();
    int resumed = 0;
    QObject other;
    new AppLifecycleListener(&other, {.onResume = [&] { ++resumed; }});
    lifecycle->simulate(AppLifecycleState::hidden);
    lifecycle->simulate(AppLifecycleState::resumed);
    QCOMPARE(resumed, 1);
    // The two changes after owner.reset() added nothing to the four earlier calls, so the deleted
    // listener was no longer reached.
    QCOMPARE(calls.size(), 4);
}

void TestAudioPlatform::systemSleepIsAnInterruption() {
    olvani::test::PrivateBus bus;
    QVERIFY(!bus.address().isEmpty());
    QDBusConnection login =
        QDBusConnection::connectToBus(bus.address(), QStringLiteral("fake-logind"));
    QDBusConnection stranger =
        QDBusConnection::connectToBus(bus.address(), QStringLiteral("stranger"));
    // Owning this name is all that sets this connection apart from the stranger, which sends the
    // same signal on the same bus.
    QVERIFY(login.registerService(QStringLiteral("org.freedesktop.login1")));

    AudioSession* session = AudioSession::instance();
    QList<InterruptionEvent> events;
    // Declared after the list, so it is destroyed first and ends the connection before the list is
    // gone; the session itself lives on.
    QObject context;
    connect(session, &AudioSession::interruption, &context,
            [&](InterruptionEvent e) { events << e; });
    QVERIFY(session->listenForSleep(
        QDBusConnection::connectToBus(bus.address(), QStringLiteral("session-listener"))));

    // The argument is true when the system is about to sleep and false when it has woken up. A
    // failed QVERIFY in here leaves only the lambda, not the test.
    auto prepareForSleep = [](QDBusConnection& from, bool start) {
        QDBusMessage signal = QDBusMessage::createSignal(
            QStringLiteral("/org/freedesktop/login1"),
            QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"));
        signal << start;
        QVERIFY(from.send(signal));
    };
    // Only logind speaks for the system's sleep: the stranger's signal, sent first,
    // would arrive first.
    prepareForSleep(stranger, true);
    prepareForSleep(login, false);
    QTRY_VERIFY(!events.isEmpty());
    // The stranger sent true and logind false. Had the stranger been heard, the first event would
    // have begin set.
    QVERIFY(!events[0].begin);
    QCOMPARE(events[0].type, AudioInterruptionType::pause);
    prepareForSleep(login, true);
    QTRY_COMPARE(events.size(), 2);
    QVERIFY(events[1].begin);
    QCOMPARE(events[1].type, AudioInterruptionType::pause);

    for (const char* name : {"fake-logind", "stranger", "session-listener"})
        QDBusConnection::disconnectFromBus(QString::fromUtf8(name));
}

// Runs first: the lifecycle follows the application's windows, not Qt's
// application state (inactive whenever no window of ours has the focus).
void TestAudioPlatform::lifecycleFollowsTheWindows() {
    QCOMPARE(QGuiApplication::applicationState(), Qt::ApplicationInactive);
    AppLifecycle* lifecycle = AppLifecycle::instance();
    QCOMPARE(lifecycle->state(), AppLifecycleState::resumed);  // starting up
    QStringList calls;
    QObject owner;
    new AppLifecycleListener(&owner, {.onResume = [&] { calls << u"resume"_qs; },
                                      .onHide = [&] { calls << u"hide"_qs; }});

    QWindow window;
    window.resize(100, 100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(50);  // the lifecycle reads a shown window once showing it has finished
    QCOMPARE(lifecycle->state(), AppLifecycleState::resumed);
    window.showMinimized();
    QTRY_COMPARE(lifecycle->state(), AppLifecycleState::hidden);
    window.showNormal();
    QTRY_COMPARE(lifecycle->state(), AppLifecycleState::resumed);
    window.hide();
    // Compared without polling, unlike the minimised case: hiding the window must change the state
    // before hide() returns.
    QCOMPARE(lifecycle->state(), AppLifecycleState::hidden);
    window.show();
    QTRY_COMPARE(lifecycle->state(), AppLifecycleState::resumed);
    // Showing the window for the first time adds no resume, as the lifecycle was resumed already.
    // The two pairs come from minimising and restoring, then from hiding and showing.
    QCOMPARE(calls, (QStringList{u"hide"_qs, u"resume"_qs, u"hide"_qs, u"resume"_qs}));
}

QTEST_MAIN(TestAudioPlatform)
#include "test_audio_platform.moc"
