// Stream servers that stay connected and bring no sound: one that stalls right after its
// headers, one that stalls mid-play, one whose stream turns into random bytes. Each is a
// dropout to the handler, noticed and reconnected within 8 s of the silence, with the
// real back-off and a real pipeline (paced by a synchronised fake sink).
#include "handler_fixture.h"
#include "loopback_stream.h"
#include "playback/audio_player.h"
#include "playback/fm_base_handler.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace olvani;
using namespace olvani::test;

namespace {

enum class Hostility { stallAfterHeaders, stallMidPlay, randomBytes };

constexpr qint64 kNoticedAndBackMs = 8000;

}  // namespace

Q_DECLARE_METATYPE(Hostility)

class TestHostileStreams : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void droppedAndReconnected_data();
    void droppedAndReconnected();

private:
    QByteArray _mp3;
};

void TestHostileStreams::initTestCase() {
    AudioPlayer::initBackend();
    _mp3 = makeMp3(3.0);
}

void TestHostileStreams::droppedAndReconnected_data() {
    QTest::addColumn<Hostility>("hostility");
    QTest::addColumn<StreamFault>("cause");
    QTest::newRow("stalls after its headers")
        << Hostility::stallAfterHeaders << StreamFault::stalled;
    QTest::newRow("stalls mid-play") << Hostility::stallMidPlay << StreamFault::stalled;
    QTest::newRow("turns into random bytes") << Hostility::randomBytes << StreamFault::noAudio;
}

void TestHostileStreams::droppedAndReconnected() {
    QFETCH(Hostility, hostility);
    QFETCH(StreamFault, cause);
    LoopbackStream stream(_mp3);
    QVERIFY(stream.listen());
    SimpleAudioHandler handler;
    handler.player()->setAudioSink(QStringLiteral("fakesink sync=true"));
    QSignalSpy scheduled(&handler, &FmBaseHandler::reconnectScheduled);
    QElapsedTimer silence;

    if (hostility == Hostility::stallAfterHeaders) {
        stream.setStalled(true);
        handler.playStation(playableStation(stream.url()));
        silence.start();  // nothing was ever heard
        QTRY_COMPARE_WITH_TIMEOUT(stream.openConnections(), 1, kWaitMs);
    } else {
        QVERIFY(playToReady(handler, stream));
        QTRY_VERIFY_WITH_TIMEOUT(handler.player()->soundFlowing(), kWaitMs);
        QTest::qWait(1000);
        if (hostility == Hostility::stallMidPlay)
            stream.setStalled(true);
        else
            stream.setGarbage(true);
        // What the connection still holds plays out first; the silence starts after it.
        QTRY_VERIFY_WITH_TIMEOUT(!handler.player()->soundFlowing(), kWaitMs);
        silence.start();
    }
    QTRY_VERIFY_WITH_TIMEOUT(!scheduled.isEmpty(), kNoticedAndBackMs);
    const qint64 noticedMs = silence.elapsed();
    QCOMPARE(handler.reconnectCause(), cause);
    QVERIFY(handler.reconnecting());
    // The server behaves again: the reconnect plays.
    const int connections = stream.connections();
    stream.setStalled(false);
    stream.setGarbage(false);
    QTRY_VERIFY_WITH_TIMEOUT(stream.connections() > connections, kNoticedAndBackMs);
    QTRY_VERIFY_WITH_TIMEOUT(handler.player()->soundFlowing(), kWaitMs);
    const qint64 reconnectedMs = silence.elapsed();
    QVERIFY2(reconnectedMs <= kNoticedAndBackMs + 1000,
             qPrintable(QStringLiteral("sound back %1 ms into the silence").arg(reconnectedMs)));
    QCOMPARE(stream.openConnections(), 1);  // the broken connection was closed
    QVERIFY(!handler.reconnecting());
    qInfo("noticed %lld ms into the silence, sound back at %lld ms", noticedMs, reconnectedMs);
}

QTEST_GUILESS_MAIN(TestHostileStreams)
#include "test_hostile_streams.moc"
