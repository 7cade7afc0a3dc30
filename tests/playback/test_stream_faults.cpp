// Real faults against the local radio network while a station plays: the
// source cut, Icecast restarted, the mount answering 404, the API server down.
// Sound is checked at the monitor of a private PulseAudio null sink.
#include "handler_fixture.h"
#include "local_network.h"
#include "playback/audio_player.h"
#include "playback/fm_base_handler.h"
#include "private_pulse.h"
#include "session/play_state.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace olvani;
using olvani::test::AudibleMonitor;
using olvani::test::LocalNetwork;
using olvani::test::nextAttemptAfter;
using olvani::test::playableStation;

namespace {

// Connecting, Icecast's burst and the player's preroll, on a loaded machine.
constexpr qint64 kStartSlackMs = 5000;

}  // namespace

class TestStreamFaults : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void audioComesBackByItself_data();
    void audioComesBackByItself();
    void longCutSoundBackWithinSeconds();
    void apiServerDownLeavesTheStreamAlone();
    void aNewStreamPlaysOnThroughQueueDips();

private:
    std::unique_ptr<olvani::test::PrivatePulse> _pulse;
    std::unique_ptr<LocalNetwork> _network;
    std::unique_ptr<AudibleMonitor> _monitor;
    std::unique_ptr<FmBaseHandler> _handler;
};

void TestStreamFaults::initTestCase() {
    AudioPlayer::initBackend();
    _pulse = std::make_unique<olvani::test::PrivatePulse>();
    QVERIFY2(!_pulse->address().isEmpty(), "pulseaudio could not be started");
    _network = std::make_unique<LocalNetwork>(QStringLiteral(OLVANI_SOURCE_DIR),
                                              QStringLiteral(OLVANI_BUILD_DIR));
    QVERIFY2(_network->start(), qPrintable(_network->log()));
    _monitor =
        std::make_unique<AudibleMonitor>(_pulse->address(), QStringLiteral("olvani_null.monitor"));
    QVERIFY(_monitor->running());

    _handler = std::make_unique<SimpleAudioHandler>();
    _handler->player()->setAudioSink(u"pulsesink server=\"" + _pulse->address() +
                                     u"\" device=olvani_null");
    const QFuture<void> started = _handler->playStation(
        playableStation(_network->mountUrl(u"pop"_qs), u"Olvani Pop"_qs, u"pop"_qs, u"Pop"_qs));
    QVERIFY(QTest::qWaitFor([&] { return started.isFinished(); }, 10000));
    QTRY_VERIFY_WITH_TIMEOUT(_monitor->audible(), 15000);
}

void TestStreamFaults::cleanupTestCase() {
    _handler.reset();
    _monitor.reset();
    _network.reset();
    _pulse.reset();
}

void TestStreamFaults::init() {
    // Every case starts from a station that plays and is heard.
    QTRY_VERIFY_WITH_TIMEOUT(_handler->player()->playing() && _monitor->audible(), 20000);
}

void TestStreamFaults::audioComesBackByItself_data() {
    QTest::addColumn<QStringList>("fault");
    QTest::newRow("source cut for 3 s") << QStringList{u"cut-source"_qs, u"pop"_qs, u"3"_qs};
    QTest::newRow("Icecast restarted") << QStringList{u"restart-icecast"_qs, u"1"_qs};
    QTest::newRow("mount answers 404 for 10 s")
        << QStringList{u"mount-404"_qs, u"pop"_qs, u"10"_qs};
}

void TestStreamFaults::audioComesBackByItself() {
    QFETCH(QStringList, fault);
    qint64 dropoutMs = -1;
    qint64 playingAgainMs = -1;
    bool bufferingShown = false;
    // The listeners below die with this case (they point at its locals).
    QObject thisCase;
    // While a reconnect is pending the screens show "connecting": not playing, still wanted.
    connect(_handler.get(), &FmBaseHandler::reconnectScheduled, &thisCase, [&] {
        if (dropoutMs < 0) dropoutMs = _monitor->nowMs();
        const PlayerState state = _handler->player()->playerState();
        bufferingShown = !state.playing && _handler->wantPlaying &&
                         toPlayState(state, _handler->wantPlaying) == PlayState::buffering;
    });
    connect(_handler->player(), &AudioPlayer::playerStateChanged, &thisCase,
            [&](PlayerState state) {
                if (dropoutMs >= 0 && state.playing && playingAgainMs < 0)
                    playingAgainMs = _monitor->nowMs();
            });

    QVERIFY(_network->ctl(fault));  // returns once the part is back
    const qint64 returnedMs = _monitor->nowMs();
    // The player may still play what it had buffered when the part came back.
    QTRY_VERIFY2_WITH_TIMEOUT(dropoutMs >= 0, "the player never noticed the outage", 10000);
    QVERIFY(bufferingShown);
    QVERIFY(_handler->wantPlaying);

    const qint64 boundMs =
        dropoutMs + nextAttemptAfter(std::max<qint64>(returnedMs - dropoutMs, 0)) + kStartSlackMs;
    (void)QTest::qWaitFor(
        [&] { return playingAgainMs >= 0 && _monitor->lastAudibleMs() > playingAgainMs; },
        int(std::max<qint64>(boundMs - _monitor->nowMs(), 0) + 2000));
    QVERIFY2(playingAgainMs >= 0 && _monitor->lastAudibleMs() > playingAgainMs,
             "no sound after the outage");
    const qint64 soundMs = _monitor->lastAudibleMs();
    QVERIFY2(soundMs <= boundMs, qPrintable(u"sound back at " + QString::number(soundMs) +
                                            u" ms, bound " + QString::number(boundMs) + u" ms"));
    // Sources reconnect to a restarted Icecast one by one, so a stream that came back can drop
    // once more; the handler then reconnects again and the station keeps playing.
    QTRY_VERIFY_WITH_TIMEOUT(_handler->player()->playing() && _monitor->audible(), 15000);
    qInfo("outage noticed at %lld ms, part back at %lld ms, sound at %lld ms (bound %lld ms)",
          dropoutMs, returnedMs, soundMs, boundMs);
}

// A 20 s cut lands in the back-off's 16 s step (the next attempt 31 s after the drop): waiting
// it out would bring the sound back some 11 s after the source. Probing the mount finds the
// source back within its 2 s interval. Longer cuts only wait in longer steps.
void TestStreamFaults::longCutSoundBackWithinSeconds() {
    qint64 dropoutMs = -1;
    QObject thisCase;
    connect(_handler.get(), &FmBaseHandler::reconnectScheduled, &thisCase, [&] {
        if (dropoutMs < 0) dropoutMs = _monitor->nowMs();
    });
    QVERIFY(_network->ctl({u"cut-source"_qs, u"pop"_qs, u"20"_qs}));  // returns once it is back
    const qint64 backMs = _monitor->nowMs();
    QVERIFY(dropoutMs >= 0);
    QVERIFY2(_handler->reconnectAttempt() >= 5,
             qPrintable(u"attempt " + QString::number(_handler->reconnectAttempt())));
    QTRY_VERIFY_WITH_TIMEOUT(_handler->player()->playing() && _monitor->lastAudibleMs() > backMs,
                             10000);
    const qint64 soundMs = _monitor->lastAudibleMs() - backMs;
    qInfo("cut noticed at %lld ms, source back at %lld ms, sound %lld ms after it", dropoutMs,
          backMs, soundMs);
    QVERIFY2(soundMs <= 3000, qPrintable(u"sound back " + QString::number(soundMs) + u" ms late"));
    QTRY_VERIFY(!_handler->reconnecting());
}

void TestStreamFaults::apiServerDownLeavesTheStreamAlone() {
    QSignalSpy scheduled(_handler.get(), &FmBaseHandler::reconnectScheduled);
    QVERIFY(_network->ctl({u"stop-api"_qs}));
    // Statuses fail meanwhile; the stream comes from Icecast and plays on without a gap.
    for (int i = 0; i < 20; ++i) {
        QTest::qWait(150);
        QVERIFY(_monitor->audible(600));
    }
    QVERIFY(_network->ctl({u"start-api"_qs}));
    // The pipeline may pause for a moment to refill its buffer (a stream that has just come
    // back from an outage is still settling); it goes on by itself, with no reconnect.
    QTRY_VERIFY(_handler->player()->playing());
    QCOMPARE(scheduled.size(), 0);
}

// Icecast hands a new listener its burst, and while the player takes it in, its small
// network queue runs empty for a moment between two of the server's packets every second
// or so (full again well under a millisecond later). The output still holds sound then:
// the stream plays on instead of pausing for each dip.
void TestStreamFaults::aNewStreamPlaysOnThroughQueueDips() {
    const QFuture<void> stopped = _handler->stop();
    QVERIFY(QTest::qWaitFor([&] { return stopped.isFinished(); }, 5000));
    QObject thisCase;
    bool playing = false;
    int pauses = 0;
    connect(_handler->player(), &AudioPlayer::playerStateChanged, &thisCase,
            [&](PlayerState state) {
                if (playing && !state.playing) ++pauses;
                playing = state.playing;
            });
    const QFuture<void> started = _handler->playStation(
        playableStation(_network->mountUrl(u"pop"_qs), u"Olvani Pop"_qs, u"pop"_qs, u"Pop"_qs));
    QTRY_VERIFY_WITH_TIMEOUT(playing, 10000);
    QTest::qWait(8000);
    QCOMPARE(pauses, 0);
    QVERIFY(started.isFinished() && _monitor->audible());
}


QTEST_GUILESS_MAIN(TestStreamFaults)
#include "test_stream_faults.moc"
