// Keeping the stream alive, with the reconnect timer and the clock in the test's
// hands: back-off, pending reconnects, interruptions, resuming, a noisy output.
#include "handler_fixture.h"
#include "loopback_stream.h"
#include "playback/app_lifecycle.h"
#include "playback/audio_player.h"
#include "playback/audio_session.h"
#include "playback/fm_base_handler.h"
#include "private_pulse.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include <memory>

using namespace olvani;
using namespace olvani::test;

namespace {

// Plays a loopback HTTP stream through a handler built anew for each case, then disturbs it:
// failing answers, dropped or stalled connections, interruptions, an output turning noisy.
// Back-off timers are stretched a thousandfold and fired by hand, and the handler reads its time
// from _now, so long waits cost nothing; the probe case alone runs at real pace. Interruptions and
// app changes enter through the AudioSession and AppLifecycle singletons. Results are read from
// the player state, the scheduled reconnects and the number of connections the server saw.
constexpr int kTimeoutMs = kWaitMs;
// Stretches the back-off so far that no reconnect timer fires by itself: the test fires them.
constexpr double kNeverByItself = 1000.0;

// Where the listener stands when the output becomes noisy.
enum class Situation { playing, interrupted, buffering, reconnectWait };

}  // namespace

// Lets the enums serve as columns of the data tables. The macro must stand at global scope, which
// is why the unnamed namespace is closed before it and opened again after.
Q_DECLARE_METATYPE(olvani::test::Outage)
Q_DECLARE_METATYPE(Situation)

namespace {

// Delivers the timer's timeout now, as if its time had come.
void fire(QTimer* timer) {
    // A failed check leaves just this function; the case is marked as failed but runs on in the
    // caller.
    QVERIFY(timer);
    // timeout is a private signal that cannot be emitted from outside, so it is invoked by name.
    // The handler's slot has run by the time this returns. The timer itself does not notice: it
    // stays active unless the handler stops it.
    QVERIFY(QMetaObject::invokeMethod(timer, "timeout"));
}

}  // namespace

class TestStreamResilience : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void backOffDoublesUpTo32SecondsAndResetsOncePlaying();
    void secondDropoutKeepsThePendingReconnect();
    void aStationSwitchStartsItsOwnBackOff();
    void probesFindTheStationWithinAnInterval();
    void reconnectTextCountsDown_data();
    void reconnectTextCountsDown();
    void timerFiringWhileThePlayerIsBusyDoesNothing_data();
    void timerFiringWhileThePlayerIsBusyDoesNothing();
    void pauseEndsReconnecting();
    void resumeAfterInterruption_data();
    void resumeAfterInterruption();
    void duckLeavesPlaybackRunning();
    void noisyOutputPausesForGood_data();
    void noisyOutputPausesForGood();
    void interruptionDuringAnOutageHoldsPlayback_data();
    void interruptionDuringAnOutageHoldsPlayback();
    void soundServerMovingAwayFromHeadphonesIsNoisy();

private:
    void playToReady();

    // Made once and shared, as each case builds its own stream from it.
    QByteArray _mp3;
    std::unique_ptr<LoopbackStream> _stream;
    std::unique_ptr<FmBaseHandler> _handler;
    // The time the handler sees. It stands still until a case moves it; QTimer and the player keep
    // to real time.
    QDateTime _now;
};

void TestStreamResilience::initTestCase() {
    AudioPlayer::initBackend();
    _mp3 = olvani::test::makeMp3(3.0);
}

// A new stream and handler for each case, so connection counts start at zero and no attempt count
// or pending resume carries over.
void TestStreamResilience::init() {
    _stream = std::make_unique<LoopbackStream>(_mp3);
    QVERIFY(_stream->listen());
    _handler = std::make_unique<SimpleAudioHandler>();
    // Takes the audio at real pace and discards it, so no sound device is needed.
    _handler->player()->setAudioSink(QStringLiteral("fakesink sync=true"));
    _handler->reconnectDelayScale = kNeverByItself;
    _now = QDateTime(QDate(2026, 12, 15), QTime(9, 0));
    // Captures this, not a copy of the time, so a change to _now counts from the handler's next
    // look at the clock.
    _handler->clock = [this] { return _now; };
}

void TestStreamResilience::cleanup() {
    // The handler goes first, so that it does not meet the closing stream as one more dropout.
    _handler.reset();
    _stream.reset();
}

// A failed check inside returns to the case without ending it; the case is still reported as
// failed.
void TestStreamResilience::playToReady() {
    QVERIFY(olvani::test::playToReady(*_handler, *_stream));
}

void TestStreamResilience::backOffDoublesUpTo32SecondsAndResetsOncePlaying() {
    QSignalSpy scheduled(_handler.get(), &FmBaseHandler::reconnectScheduled);
    // The server answers, but with something that is not audio, so each load reaches it and is
    // counted before it fails.
    _stream->setMode(LoopbackStream::Mode::html);  // every start fails
    QVERIFY(finishes(_handler->playStation(playableStation(_stream->url()))));

    QList<int> delays;
    for (int attempt = 1; attempt <= 7; ++attempt) {
        QTRY_COMPARE_WITH_TIMEOUT(scheduled.size(), attempt, kTimeoutMs);
        // The signal carries the attempt number, then the delay in seconds before scaling.
        const int seconds = scheduled.last().at(1).toInt();
        delays << seconds;
        // The number stops at 6, where the delay reaches its limit: 1 s doubled five times is 32
        // s. The seventh attempt reports 6 again.
        QCOMPARE(scheduled.last().at(0).toInt(), std::min(attempt, 6));
        QTimer* timer = _handler->reconnectTimer();
        QVERIFY(timer && timer->isActive() && timer->isSingleShot());
        // Even the first step, 1 s, becomes 1,000,000 ms, nearly 17 minutes, so no timer runs out
        // during the case.
        QCOMPARE(timer->interval(), qRound(seconds * 1000 * kNeverByItself));
        // The seventh timer is left pending: it is the one fired below once the stream is back.
        if (attempt < 7) fire(timer);
    }
    QCOMPARE(delays, (QList<int>{1, 2, 4, 8, 16, 32, 32}));
    // One connection from playStation and six from the timers fired in the loop.
    QCOMPARE(_stream->connections(), 7);  // every reconnect reloaded the stream

    // The stream comes back: the next reconnect plays, and the count starts again.
    _stream->setMode(LoopbackStream::Mode::audio);
    fire(_handler->reconnectTimer());
    QTRY_VERIFY_WITH_TIMEOUT(playingAndReady(*_handler), kTimeoutMs);
    QCOMPARE(_handler->reconnectAttempts(), 0);
    QCOMPARE(scheduled.size(), 7);

    _stream->dropConnections();
    QTRY_COMPARE_WITH_TIMEOUT(scheduled.size(), 8, kTimeoutMs);
    // Attempt 1 after 1 s again: reaching playback cleared the count, so a later drop does not
    // start at 32 s.
    QCOMPARE(scheduled.last(), (QList<QVariant>{1, 1}));
}

void TestStreamResilience::aStationSwitchStartsItsOwnBackOff() {
    QSignalSpy scheduled(_handler.get(), &FmBaseHandler::reconnectScheduled);
    _stream->setMode(LoopbackStream::Mode::html);  // every start fails
    QVERIFY(finishes(_handler->playStation(playableStation(_stream->url()))));
    // Climbs to the fifth step and leaves its timer pending, so the switch below happens in the
    // middle of a back-off.
    for (int attempt = 1; attempt <= 5; ++attempt) {
        QTRY_COMPARE_WITH_TIMEOUT(scheduled.size(), attempt, kTimeoutMs);
        if (attempt < 5) fire(_handler->reconnectTimer());
    }
    QCOMPARE(scheduled.last(), (QList<QVariant>{5, 16}));

    // Another station that fails too: its first reconnect is the first of its own.
    LoopbackStream other(_mp3);
    QVERIFY(other.listen());
    // Fails in another way than the first station, so that the cause checked below can be told to
    // come from this one.
    other.setMode(LoopbackStream::Mode::notFound);
    QVERIFY(finishes(_handler->playStation(
        playableStation(other.url(), u"Olvani Pop"_qs, u"pop"_qs, u"Pop"_qs))));
    QTRY_COMPARE_WITH_TIMEOUT(scheduled.size(), 6, kTimeoutMs);
    QCOMPARE(scheduled.last(), (QList<QVariant>{1, 1}));
    QCOMPARE(_handler->reconnectAttempt(), 1);
    QCOMPARE(_handler->reconnectCause(), StreamFault::httpStatus);
    // The first start and four fired timers; the fifth was pending at the switch and must not
    // reach the old station.
    QCOMPARE(_stream->connections(), 5);  // nothing more went to the first station
}

// A station that cannot be reached is asked once per probe interval between the attempts
// (1, 2, 4 ... s): never more often, never less (beyond the moment a new pipeline takes to
// connect), and the attempt runs as soon as it answers. Time runs at its real pace: a
// loaded two-core machine took up to 0.9 s to start an attempt's pipeline, and a skipped
// probe (a gap of two intervals) must still stand out from that.
void TestStreamResilience::probesFindTheStationWithinAnInterval() {
    constexpr double kScale = 1.0;
    // Allowance for starting a pipeline. It has to stay below one interval, or a skipped probe
    // would pass as a slow one.
    constexpr qint64 kConnectMs = 1000;
    _handler->reconnectDelayScale = kScale;
    _handler->probeIntervalScale = kScale;
    const qint64 interval = qRound64(FmBaseHandler::kProbeInterval.count() * kScale);
    playToReady();
    QElapsedTimer clock;
    clock.start();
    QList<qint64> requests;
    // Attempts and probes both arrive as connections, so this list holds the full traffic the
    // station sees.
    connect(_stream.get(), &LoopbackStream::connected, this, [&] { requests << clock.elapsed(); });
    // Set before the drop, so that the very first attempt already finds the station failing.
    _stream->setMode(LoopbackStream::Mode::notFound);
    _stream->dropConnections();
    // 1 + 2 + 4 + 8 s of back-off, scaled, then 16 s: probes every interval meanwhile.
    QTRY_VERIFY_WITH_TIMEOUT(_handler->reconnectAttempt() == 5 && _handler->reconnectWaiting(),
                             3 * kTimeoutMs);
    // Stays well inside the 16 s step, where probes are the only traffic.
    QTest::qWait(int(4 * interval));
    QCOMPARE(_handler->reconnectCause(), StreamFault::httpStatus);
    // From the second attempt on, one request per interval: probes fill the gaps.
    const QList<qint64> fromSecond = requests.mid(1);
    for (qsizetype i = 1; i < fromSecond.size(); ++i) {
        const qint64 gap = fromSecond[i] - fromSecond[i - 1];
        // With an interval of 2000 ms the gaps may run from 1750 to 3000 ms. A skipped probe would
        // leave about 4000 ms, a doubled one far less than 1750.
        QVERIFY2(gap >= interval * 7 / 8 && gap <= interval + kConnectMs,
                 qPrintable(QStringLiteral("gap %1 ms after request %2").arg(gap).arg(i)));
    }
    // The 4 s step has room for one probe and the 8 s step for three, so a few intervals into the
    // 16 s step at least five have gone out.
    QVERIFY(_handler->probesAsked() >= 5);

    // Back: found by the next probe, and the waiting attempt runs at once.
    const qint64 backMs = clock.elapsed();
    _stream->setMode(LoopbackStream::Mode::audio);
    QTRY_VERIFY_WITH_TIMEOUT(playingAndReady(*_handler), kTimeoutMs);
    // Up to one interval until the next probe, the connect allowance, and 1.5 s until the player
    // is ready: 4.5 s at most, where waiting out the step would take longer.
    QVERIFY2(clock.elapsed() - backMs <= interval + kConnectMs + 1500,
             qPrintable(QString::number(clock.elapsed() - backMs)));
    QCOMPARE(_handler->reconnectAttempts(), 0);
}

// Remaining time is rounded up and never shown below 1: 7001 ms reads as 8 s and 300 ms overdue as
// 1 s. Without waiting there is no countdown, and heardStation picks between a lost connection and
// one that never came about.
void TestStreamResilience::reconnectTextCountsDown_data() {
    QTest::addColumn<bool>("heardStation");
    QTest::addColumn<bool>("waiting");
    QTest::addColumn<int>("msLeft");
    QTest::addColumn<QString>("text");
    QTest::newRow("8 s to go") << true << true << 8000
                               << u"Verbindung verloren – neuer Versuch in 8 s"_qs;
    QTest::newRow("a part of a second rounds up")
        << true << true << 7001 << u"Verbindung verloren – neuer Versuch in 8 s"_qs;
    QTest::newRow("due now still says 1 s")
        << true << true << -300 << u"Verbindung verloren – neuer Versuch in 1 s"_qs;
    QTest::newRow("the attempt runs")
        << true << false << 0 << u"Verbindung verloren – verbinde neu …"_qs;
    QTest::newRow("never heard since chosen")
        << false << true << 2000 << u"Keine Verbindung zum Sender – neuer Versuch in 2 s"_qs;
}

void TestStreamResilience::reconnectTextCountsDown() {
    QFETCH(bool, heardStation);
    QFETCH(bool, waiting);
    QFETCH(int, msLeft);
    QFETCH(QString, text);
    const ReconnectStatus status{.active = true,
                                 .waiting = waiting,
                                 .attempt = 4,
                                 .nextAttemptAt = _now.addMSecs(msLeft),
                                 .cause = StreamFault::httpStatus,
                                 .heardStation = heardStation};
    // The text depends on nothing but the status and the time passed in, so no stream or timer is
    // needed here.
    QCOMPARE(reconnectText(status, _now), text);
    // A default status is not active and gives no text at all.
    QCOMPARE(reconnectText(ReconnectStatus{}, _now), QString());
}

void TestStreamResilience::secondDropoutKeepsThePendingReconnect() {
    playToReady();
    QSignalSpy scheduled(_handler.get(), &FmBaseHandler::reconnectScheduled);
    _stream->dropConnections();
    QTRY_COMPARE_WITH_TIMEOUT(scheduled.size(), 1, kTimeoutMs);
    QTimer* timer = _handler->reconnectTimer();
    const int interval = timer->interval();
    // Taken before the extra triggers: a restarted timer would later show more time left than
    // this.
    const int remaining = timer->remainingTime();

    // More triggers while it is pending: a player error and the end of the stream again.
    emit _handler->player()->playbackError(4005, QStringLiteral("connection lost"));
    // Emitted straight from the player object, so the handler reacts as to a real error while the
    // stream itself stays as it is.
    emit _handler->player()->playbackError(4005, QStringLiteral("connection lost"));
    QTest::qWait(200);
    QCOMPARE(scheduled.size(), 1);
    QCOMPARE(_handler->reconnectTimer(), timer);
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), interval);
    // Neither restarted (longer) nor shortened: it runs on from where it was.
    QVERIFY(timer->remainingTime() <= remaining);
    // Some 200 ms pass in this case; the 5 s leave room for a slow machine and are still small
    // against the interval of 1,000,000 ms.
    QVERIFY(timer->remainingTime() > remaining - 5000);
    QCOMPARE(_handler->reconnectAttempts(), 1);
}

// Two ways for a due reconnect to come at the wrong time: reloading would undo the pause of an
// interruption in the first row and cut off a load still under way in the second.
void TestStreamResilience::timerFiringWhileThePlayerIsBusyDoesNothing_data() {
    QTest::addColumn<bool>("startInProgress");
    QTest::newRow("paused by an interruption (ready)") << false;
    QTest::newRow("start in progress (loading)") << true;
}

void TestStreamResilience::timerFiringWhileThePlayerIsBusyDoesNothing() {
    QFETCH(bool, startInProgress);
    QTcpServer silent;  // accepts and never answers: the load stays under way
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    int silentConnections = 0;
    connect(&silent, &QTcpServer::newConnection, this, [&] { ++silentConnections; });
    QFuture<void> start;
    if (startInProgress) {
        start = _handler->playStation(playableStation(
            u"http://127.0.0.1:" + QString::number(silent.serverPort()) + u"/live.mp3"));
        // The connection has arrived and gets no answer, so the player is certain to be loading
        // from here on.
        QTRY_COMPARE_WITH_TIMEOUT(silentConnections, 1, kTimeoutMs);
    } else {
        playToReady();
        AudioSession::instance()->raiseInterruption(
            {.begin = true, .type = AudioInterruptionType::pause});
        QTRY_VERIFY_WITH_TIMEOUT(!_handler->player()->playing(), kTimeoutMs);
        QCOMPARE(_handler->player()->processingState(), ProcessingState::ready);
        // The interruption pauses the player but keeps the intent, and this is what lets the error
        // below schedule a reconnect at all.
        QVERIFY(_handler->wantPlaying);
    }
    QSignalSpy scheduled(_handler.get(), &FmBaseHandler::reconnectScheduled);
    emit _handler->player()->playbackError(4005, QStringLiteral("connection lost"));
    QCOMPARE(scheduled.size(), 1);
    const int streamConnections = _stream->connections();

    fire(_handler->reconnectTimer());
    QTest::qWait(300);
    QCOMPARE(scheduled.size(), 1);  // nothing rescheduled
    // Calling timeout by hand does not stop a timer, so this shows that the handler stopped it.
    QVERIFY(!_handler->reconnectTimer()->isActive());
    QCOMPARE(_stream->connections(), streamConnections);  // nothing reloaded
    // The loading row keeps its single connection; the other row never used this server.
    QCOMPARE(silentConnections, startInProgress ? 1 : 0);
    QVERIFY(!_handler->player()->playing());
}

void TestStreamResilience::pauseEndsReconnecting() {
    playToReady();
    QSignalSpy scheduled(_handler.get(), &FmBaseHandler::reconnectScheduled);
    _stream->dropConnections();
    QTRY_COMPARE_WITH_TIMEOUT(scheduled.size(), 1, kTimeoutMs);
    // A pause by the listener ends the intent, and the pending reconnect with it.
    QVERIFY(finishes(_handler->pause()));
    QVERIFY(!_handler->wantPlaying);
    QVERIFY(!_handler->reconnectTimer()->isActive());

    emit _handler->player()->playbackError(4005, QStringLiteral("connection lost"));
    // An error that arrives after the pause schedules nothing, because nobody wants audio any
    // more.
    QCOMPARE(scheduled.size(), 1);
    QVERIFY(!_handler->reconnectTimer()->isActive());
    const int connections = _stream->connections();
    fire(_handler->reconnectTimer());  // a late timeout changes nothing either
    QTest::qWait(300);
    QCOMPARE(_stream->connections(), connections);
    QVERIFY(!_handler->player()->playing());
}

// Two limits are tested, both counted from the last notice. Somewhere between 5 and 11 s a resume
// changes from continuing the loaded stream to reloading it; after 180 s, which still counts, it
// is given up.
void TestStreamResilience::resumeAfterInterruption_data() {
    QTest::addColumn<int>("seconds");
    QTest::addColumn<bool>("resumes");
    QTest::addColumn<bool>("reloads");
    QTest::newRow("5 s: play request only") << 5 << true << false;
    QTest::newRow("11 s: reload") << 11 << true << true;
    QTest::newRow("180 s: still resumes") << 180 << true << true;
    QTest::newRow("181 s: too late") << 181 << false << false;
}

void TestStreamResilience::resumeAfterInterruption() {
    QFETCH(int, seconds);
    QFETCH(bool, resumes);
    QFETCH(bool, reloads);
    playToReady();
    // A first notice, then the end of the interruption re-stamps the time.
    AudioSession::instance()->raiseInterruption(
        {.begin = true, .type = AudioInterruptionType::pause});
    // Puts 30 s between the two notices. Because the second one stamps the time again, the 180 s
    // row lies 210 s after the first and must still resume.
    _now = _now.addSecs(30);
    AudioSession::instance()->raiseInterruption(
        {.begin = false, .type = AudioInterruptionType::unknown});
    QTRY_VERIFY_WITH_TIMEOUT(!_handler->player()->playing(), kTimeoutMs);
    QVERIFY(_handler->wantPlaying);
    QVERIFY(_handler->resumePending());
    QCOMPARE(_handler->interruptedAt(), std::optional<QDateTime>(_now));
    QTest::qWait(200);
    QVERIFY(!_handler->player()->playing());  // the end of it does not restart by itself
    const int connections = _stream->connections();

    _now = _now.addSecs(seconds);
    // The resume hangs on the return to the foreground, so the app has to go to the background
    // first.
    AppLifecycle::instance()->simulate(AppLifecycleState::hidden);
    AppLifecycle::instance()->simulate(AppLifecycleState::resumed);
    // Used up in every row, also when it came too late, so a later return to the app does not
    // start playback by surprise.
    QVERIFY(!_handler->resumePending());
    QCOMPARE(_handler->interruptedAt(), std::nullopt);
    if (resumes) {
        QTRY_VERIFY_WITH_TIMEOUT(_handler->player()->playing(), kTimeoutMs);
        QCOMPARE(_stream->connections(), connections + (reloads ? 1 : 0));
    } else {
        QTest::qWait(300);
        QVERIFY(!_handler->player()->playing());
        // Too late means no load either, not just no sound.
        QCOMPARE(_stream->connections(), connections);
    }
}

// A duck asks for lower volume, not silence, so it neither pauses nor leaves a resume pending. The
// short wait gives a wrong pause time to show.
void TestStreamResilience::duckLeavesPlaybackRunning() {
    playToReady();
    AudioSession::instance()->raiseInterruption(
        {.begin = true, .type = AudioInterruptionType::duck});
    QTest::qWait(200);
    QVERIFY(_handler->player()->playing());
    QVERIFY(!_handler->resumePending());
    QCOMPARE(_handler->interruptedAt(), std::nullopt);
}

void TestStreamResilience::noisyOutputPausesForGood_data() {
    QTest::addColumn<Situation>("situation");
    QTest::newRow("playing") << Situation::playing;
    // Silent, but the listener still wants audio: the speakers would take over on resume.
    QTest::newRow("held by an interruption") << Situation::interrupted;
    QTest::newRow("buffering") << Situation::buffering;
    QTest::newRow("waiting to reconnect") << Situation::reconnectWait;
}

void TestStreamResilience::noisyOutputPausesForGood() {
    QFETCH(Situation, situation);
    playToReady();
    // Brings the player into the row's situation; the playing row needs nothing more than the
    // start above.
    if (situation == Situation::interrupted) {
        AudioSession::instance()->raiseInterruption(
            {.begin = true, .type = AudioInterruptionType::pause});
        QTRY_VERIFY_WITH_TIMEOUT(!_handler->player()->playing(), kTimeoutMs);
    } else if (situation != Situation::playing) {
        QVERIFY(enterOutage(
            situation == Situation::buffering ? Outage::buffering : Outage::reconnectWait,
            *_handler, *_stream));
    }
    // Created after the outage, so the reconnect that belongs to the situation is not counted.
    QSignalSpy scheduled(_handler.get(), &FmBaseHandler::reconnectScheduled);
    const int connections = _stream->connections();

    AudioSession::instance()->raiseBecomingNoisy();
    QTRY_VERIFY_WITH_TIMEOUT(!_handler->player()->playing(), kTimeoutMs);
    // This sets a noisy output apart from an interruption: the intent and the pending resume both
    // go, so nothing is left that could restart playback on the speakers.
    QVERIFY(!_handler->wantPlaying);
    QVERIFY(!_handler->resumePending());
    // A row without an outage may have no timer yet, so null is accepted as well.
    QVERIFY(!_handler->reconnectTimer() || !_handler->reconnectTimer()->isActive());

    // Neither the stream flowing again nor the app coming back brings the sound back.
    _stream->setStalled(false);
    AppLifecycle::instance()->simulate(AppLifecycleState::hidden);
    AppLifecycle::instance()->simulate(AppLifecycleState::resumed);
    QTest::qWait(1000);
    QVERIFY(!_handler->player()->playing());
    QCOMPARE(_stream->connections(), connections);
    QVERIFY(scheduled.isEmpty());
}

void TestStreamResilience::interruptionDuringAnOutageHoldsPlayback_data() {
    QTest::addColumn<Outage>("outage");
    QTest::newRow("buffering") << Outage::buffering;
    QTest::newRow("waiting to reconnect") << Outage::reconnectWait;
}

void TestStreamResilience::interruptionDuringAnOutageHoldsPlayback() {
    QFETCH(Outage, outage);
    playToReady();
    QVERIFY(enterOutage(outage, *_handler, *_stream));
    const int connections = _stream->connections();

    AudioSession::instance()->raiseInterruption(
        {.begin = true, .type = AudioInterruptionType::pause});
    // Intent and pending resume are both kept, although the player was already silent when the
    // interruption came.
    QVERIFY(_handler->wantPlaying);
    QVERIFY(_handler->resumePending());
    QCOMPARE(_handler->interruptedAt(), std::optional<QDateTime>(_now));
    // The reconnect waits for the resume, and a refilled buffer does not start playback.
    QVERIFY(!_handler->reconnectTimer() || !_handler->reconnectTimer()->isActive());
    _stream->setStalled(false);
    // Long enough for the stalled stream to refill, which without the interruption would set
    // playback going again.
    QTest::qWait(1500);
    QVERIFY(!_handler->player()->playing());
    QCOMPARE(_stream->connections(), connections);

    // Back in the foreground soon after: playback comes back, the dropped stream reloaded.
    _now = _now.addSecs(5);
    AppLifecycle::instance()->simulate(AppLifecycleState::hidden);
    AppLifecycle::instance()->simulate(AppLifecycleState::resumed);
    QTRY_VERIFY_WITH_TIMEOUT(playingAndReady(*_handler), kTimeoutMs);
    // 5 s is short enough to resume without a reload, so the stalled stream keeps its connection;
    // the dropped one has nothing left to continue and needs a new one.
    QCOMPARE(_stream->connections(), connections + (outage == Outage::reconnectWait ? 1 : 0));
}

void TestStreamResilience::soundServerMovingAwayFromHeadphonesIsNoisy() {
    olvani::test::PrivatePulse pulse;
    if (pulse.address().isEmpty()) QSKIP("pulseaudio could not be started");
    // load-module prints the index of the new module, which is kept to unload it below. The form
    // factor property marks this sink as headphones.
    const QString phonesModule =
        pulse.pactlOutput({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                           QStringLiteral("sink_name=phones"),
                           QStringLiteral("sink_properties=device.form_factor=headphone")});
    QVERIFY(!phonesModule.isEmpty());
    QVERIFY(pulse.pactl({QStringLiteral("set-default-sink"), QStringLiteral("phones")}));

    AudioSession* session = AudioSession::instance();
    QVERIFY(session->listenForOutputChanges(pulse.address()));
    // The starting point must be known to the session first: a change counts as noisy when it
    // leads away from headphones.
    QTRY_VERIFY_WITH_TIMEOUT(session->outputIsHeadphones(), kTimeoutMs);
    QSignalSpy noisy(session, &AudioSession::becomingNoisy);

    // Speakers to speakers and speakers to headphones are quiet changes.
    QVERIFY(pulse.pactl({QStringLiteral("set-default-sink"), QStringLiteral("olvani_null")}));
    // From headphones to the null sink, which is not marked as headphones: the first noisy change.
    QTRY_COMPARE_WITH_TIMEOUT(noisy.size(), 1, kTimeoutMs);
    QVERIFY(!session->outputIsHeadphones());
    QVERIFY(pulse.pactl({QStringLiteral("set-default-sink"), QStringLiteral("phones")}));
    QTRY_VERIFY_WITH_TIMEOUT(session->outputIsHeadphones(), kTimeoutMs);
    // Compared once the session has seen the headphones again, so a wrong signal for the way back
    // would already be counted.
    QCOMPARE(noisy.size(), 1);

    // Headphones gone altogether: the server falls back to the other output.
    playToReady();
    // Removes the sink while it is the default, as when a headset is unplugged, instead of
    // choosing another one.
    QVERIFY(pulse.pactl({QStringLiteral("unload-module"), phonesModule}));
    QTRY_COMPARE_WITH_TIMEOUT(noisy.size(), 2, kTimeoutMs);
    // The player writes to a fakesink, not to this server, so its pause can come only through the
    // session's signal.
    QTRY_VERIFY_WITH_TIMEOUT(!_handler->player()->playing(), kTimeoutMs);
    QVERIFY(!_handler->wantPlaying);
    // The session is a singleton and outlives this server; an address where nothing listens takes
    // it off before the server ends with the case.
    session->listenForOutputChanges(QStringLiteral("unix:/nonexistent"));
}

QTEST_GUILESS_MAIN(TestStreamResilience)
#include "test_stream_resilience.moc"
