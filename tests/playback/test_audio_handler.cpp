// The audio handler and its GStreamer player against a stream served on loopback.
#include "handler_fixture.h"
#include "loopback_stream.h"
#include "playback/audio_player.h"
#include "playback/fm_base_handler.h"
#include "private_pulse.h"

#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <gst/base/gsttypefindhelper.h>
#include <gst/gst.h>

#include <chrono>
#include <memory>

namespace olvani {
// QCOMPARE finds this overload by argument-dependent lookup, so it has to stay in the namespace of
// the enum; without it a failed comparison could not print the state's name. QTest releases the
// returned text with delete[], which is why it is a qstrdup copy.
char* toString(ProcessingState state) {
    return qstrdup(qPrintable(processingStateName(state)));
}
}  // namespace olvani

using namespace olvani;
using olvani::test::finishes;
using olvani::test::LoopbackStream;
using olvani::test::playableStation;

namespace {

constexpr int kTimeoutMs = olvani::test::kWaitMs;

// Unpacks the first argument of each recorded emission, oldest first. The spied signal must carry
// a ProcessingState there: QVariant::value() gives a default-constructed state for a type it
// cannot convert, not an error.
QList<ProcessingState> states(const QSignalSpy& spy) {
    QList<ProcessingState> out;
    for (const auto& args : spy) out << args.at(0).value<ProcessingState>();
    return out;
}

// A loopback stream served from a thread of its own, so that it keeps streaming while
// the test holds the main thread.
class StreamThread : public QThread {
public:
    explicit StreamThread(QByteArray mp3, LoopbackStream::Mode mode = LoopbackStream::Mode::audio)
        : _mp3(std::move(mp3)), _mode(mode) {}
    ~StreamThread() override {
        quit();
        wait();
    }
    QString url() {
        _ready.acquire();
        _ready.release();
        return _url;
    }

protected:
    void run() override {
        LoopbackStream stream(_mp3);
        stream.setMode(_mode);
        if (stream.listen()) _url = stream.url();
        _ready.release();
        exec();
    }

private:
    QByteArray _mp3;
    LoopbackStream::Mode _mode;
    QString _url;
    QSemaphore _ready;
};

}  // namespace

class TestAudioHandler : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startsWithTheNetworkAsMediaItem();
    void updateNowPlayingWithoutStation_data();
    void updateNowPlayingWithoutStation();
    void playStationPlaysAndPublishes();
    void sameStationTwiceOnlySendsPlay();
    void pauseAndStopPublishTheirStates();
    void droppedStreamPlaysAgainOnTheNextStart();
    void pauseDuringAStartKeepsSilence();
    void secondStationDuringAStartWins();
    void startGoesOnToSoundWithoutThisThread();
    void startTakesOverTheFailureOfTheStreamOpenedAhead();
    void switchingLeavesOnlyTheNewStreamOpen();
    void unansweredRequestIsRacedOnAFreshConnection_data();
    void unansweredRequestIsRacedOnAFreshConnection();
    void stationsFollowEachOtherOnTheDefaultOutput();
    void soundServerRestartedWhileStopped();
    void failedStartIsLoggedAndReloadsNextTime_data();
    void failedStartIsLoggedAndReloadsNextTime();
    void typefindingLeavesTheSubtitlePlugInAlone();

private:
    QByteArray _mp3;
    std::unique_ptr<LoopbackStream> _stream;
    std::unique_ptr<FmBaseHandler> _handler;
};

void TestAudioHandler::initTestCase() {
    AudioPlayer::initBackend();
    _mp3 = olvani::test::makeMp3(3.0);
    // When this check fails, QTest runs none of the test functions, so unusable audio shows up
    // here once and not as a row of playback timeouts.
    QVERIFY(_mp3.size() > 40000);
}

void TestAudioHandler::init() {
    _stream = std::make_unique<LoopbackStream>(_mp3);
    QVERIFY(_stream->listen());
    _handler = std::make_unique<SimpleAudioHandler>();
    // fakesink throws the audio away, so no sound device is needed. With sync=true it still
    // consumes buffers at clock speed, which the checks on position() rely on; unsynchronised, it
    // would take data as fast as it arrives.
    _handler->player()->setAudioSink(QStringLiteral("fakesink sync=true"));
}

void TestAudioHandler::cleanup() {
    // The player goes before the server it reads from; the other way round, a handler that is
    // still alive would see its connection drop.
    _handler.reset();
    _stream.reset();
}

void TestAudioHandler::startsWithTheNetworkAsMediaItem() {
    const auto item = _handler->mediaItem();
    QVERIFY(item);
    QCOMPARE(item->id, u"olvani");
    QCOMPARE(item->title, u"Olvani FM");
    QCOMPARE(item->artist, u"Live Radio");
    QCOMPARE(item->album, std::nullopt);
    QCOMPARE(item->genre, std::nullopt);
    QVERIFY(item->playable && item->isLive);
    QVERIFY(item->artUri.toString().endsWith(u"/fm-logo.png"));
    QCOMPARE(item->artUri.scheme(), u"http");

    const PlaybackState state = _handler->playbackState();
    QCOMPARE(state.processingState, ProcessingState::idle);
    QVERIFY(!state.playing);
    // The order counts: play comes first while nothing plays, and the playing and paused tests
    // look at the first control for the switch to pause and back.
    QCOMPARE(state.controls, (QList<MediaControl>{MediaControl::play(), MediaControl::stop()}));

    // The player-state stream hands its current value to a new listener at once.
    QList<PlayerState> seen;
    _handler->player()->subscribePlayerState(this, [&](PlayerState s) { seen << s; });
    QCOMPARE(seen, (QList<PlayerState>{PlayerState{}}));
}

void TestAudioHandler::updateNowPlayingWithoutStation_data() {
    QTest::addColumn<OptText>("title");
    QTest::addColumn<OptText>("artist");
    QTest::addColumn<bool>("published");
    QTest::addColumn<QString>("wantTitle");
    QTest::addColumn<QString>("wantArtist");

    // An empty optional stands for a value that was not given, as opposed to the blank strings in
    // other rows. Rows with published set to false leave the two wanted columns empty, as the test
    // returns before reading them.
    const OptText none;
    QTest::newRow("no title") << none << OptText(u"A"_qs) << false << QString() << QString();
    QTest::newRow("blank title") << OptText(u" \t "_qs) << OptText(u"A"_qs) << false << QString()
                                 << QString();
    QTest::newRow("title only") << OptText(u"T"_qs) << none << true << u"T"_qs << u"Olvani FM"_qs;
    QTest::newRow("blank artist") << OptText(u"T"_qs) << OptText(u"  "_qs) << true << u"T"_qs
                                  << u"Olvani FM"_qs;
    // Both parts are trimmed before they are joined: "  Song " gives "Song", and " Band  " gives
    // "Band", to which " · Olvani FM" is added.
    QTest::newRow("trimmed") << OptText(u"  Song "_qs) << OptText(u" Band  "_qs) << true
                             << u"Song"_qs << u"Band · Olvani FM"_qs;
}

void TestAudioHandler::updateNowPlayingWithoutStation() {
    QFETCH(OptText, title);
    QFETCH(OptText, artist);
    QFETCH(bool, published);
    QSignalSpy spy(_handler.get(), &BaseAudioHandler::mediaItemChanged);
    const auto before = _handler->mediaItem();

    _handler->updateNowPlaying(title, artist);

    if (!published) {
        QCOMPARE(spy.count(), 0);
        // Silence is not enough: the stored item must be untouched too, or a later reader would
        // see a change that was never announced.
        QCOMPARE(_handler->mediaItem(), before);
        return;
    }
    QCOMPARE(spy.count(), 1);
    const auto item = _handler->mediaItem();
    QTEST(item->title, "wantTitle");
    QTEST(*item->artist, "wantArtist");
    QCOMPARE(item->album, u"Olvani FM");
    QCOMPARE(item->id, u"olvani");
    QCOMPARE(item->genre, std::nullopt);

    // The same title and artist line again publish nothing.
    _handler->updateNowPlaying(title, artist);
    QCOMPARE(spy.count(), 1);
}

void TestAudioHandler::playStationPlaysAndPublishes() {
    const Station rock = playableStation(_stream->url());
    QVERIFY(finishes(_handler->playStation(rock)));
    QVERIFY(_handler->wantPlaying);
    // The end of the future is not taken as proof of sound; playing and ready are polled
    // separately, as each may arrive later.
    QTRY_VERIFY_WITH_TIMEOUT(_handler->player()->playing(), kTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(_handler->player()->processingState(), ProcessingState::ready,
                              kTimeoutMs);

    const PlaybackState state = _handler->playbackState();
    QVERIFY(state.playing);
    QCOMPARE(state.processingState, ProcessingState::ready);
    QCOMPARE(state.controls.first(), MediaControl::pause());

    auto item = _handler->mediaItem();
    QCOMPARE(item->id, rock.streamUrl);
    QCOMPARE(item->title, u"Olvani Rock");
    QCOMPARE(item->artist, u"Olvani FM · Rock");
    QCOMPARE(item->album, u"Olvani Rock");
    QCOMPARE(item->genre, u"Rock");

    // With a station, the artist line names it after the track's artist.
    _handler->updateNowPlaying(u"Song"_qs, u"Band"_qs);
    item = _handler->mediaItem();
    QCOMPARE(item->title, u"Song");
    QCOMPARE(item->artist, u"Band · Olvani Rock · Olvani FM");
    _handler->updateNowPlaying(u"Song"_qs, std::nullopt);
    // A missing artist clears the previous one: "Band" is gone from the line, and the station and
    // network names remain.
    QCOMPARE(_handler->mediaItem()->artist, u"Olvani Rock · Olvani FM");

    // Audio really flows.
    const auto position = _handler->player()->position();
    // A playing flag alone could be set on a stalled stream. The position has to move past the
    // value just read, which takes audio reaching the clocked sink.
    QTRY_VERIFY_WITH_TIMEOUT(_handler->player()->position() > position, kTimeoutMs);
    QCOMPARE(_stream->connections(), 1);
}

void TestAudioHandler::sameStationTwiceOnlySendsPlay() {
    const Station rock = playableStation(_stream->url());
    QVERIFY(finishes(_handler->playStation(rock)));
    QTRY_VERIFY_WITH_TIMEOUT(_handler->player()->playing(), kTimeoutMs);

    // The spy is created after the first start, so the loading state of that start is not in it,
    // and a loading or idle state found below can only come from the second call.
    QSignalSpy processing(_handler->player(), &AudioPlayer::processingStateChanged);
    QVERIFY(finishes(_handler->playStation(rock)));
    // Checked without polling: by the time the second future has finished, the player must be
    // playing already.
    QVERIFY(_handler->player()->playing());
    QVERIFY(!states(processing).contains(ProcessingState::loading));
    QVERIFY(!states(processing).contains(ProcessingState::idle));
    QCOMPARE(_stream->connections(), 1);
}

void TestAudioHandler::pauseAndStopPublishTheirStates() {
    const Station rock = playableStation(_stream->url());
    QVERIFY(finishes(_handler->playStation(rock)));
    QTRY_VERIFY_WITH_TIMEOUT(_handler->player()->playing(), kTimeoutMs);

    QVERIFY(finishes(_handler->pause()));
    QVERIFY(!_handler->wantPlaying);
    QTRY_VERIFY_WITH_TIMEOUT(!_handler->playbackState().playing, kTimeoutMs);
    // A paused stream reports ready, not idle. Idle is what stop() leaves behind, when the stream
    // is no longer loaded.
    QCOMPARE(_handler->playbackState().processingState, ProcessingState::ready);
    QCOMPARE(_handler->playbackState().controls.first(), MediaControl::play());

    // A paused stream stays loaded: playing it again is only a play request.
    QVERIFY(finishes(_handler->playStation(rock)));
    QTRY_VERIFY_WITH_TIMEOUT(_handler->playbackState().playing, kTimeoutMs);
    QCOMPARE(_stream->connections(), 1);

    QSignalSpy published(_handler.get(), &BaseAudioHandler::playbackStateChanged);
    QVERIFY(finishes(_handler->stop()));
    QVERIFY(!_handler->wantPlaying);
    QVERIFY(!published.isEmpty());
    // States published on the way to the stop are allowed. Only the last one counts, and it has to
    // equal what playbackState() returns, so that listeners and callers of the getter end up with
    // the same picture.
    const auto last = published.last().at(0).value<PlaybackState>();
    QCOMPARE(last.processingState, ProcessingState::idle);
    QVERIFY(!last.playing);
    QCOMPARE(_handler->playbackState(), last);

    // After stop the same station is loaded afresh.
    QVERIFY(finishes(_handler->playStation(rock)));
    QTRY_VERIFY_WITH_TIMEOUT(_handler->player()->playing(), kTimeoutMs);
    // One connection from the first start and one from the start after stop(); the pause and
    // resume in between added none.
    QCOMPARE(_stream->connections(), 2);
}

void TestAudioHandler::droppedStreamPlaysAgainOnTheNextStart() {
    const Station rock = playableStation(_stream->url());
    QVERIFY(finishes(_handler->playStation(rock)));
    QTRY_VERIFY_WITH_TIMEOUT(_handler->player()->playing(), kTimeoutMs);

    _stream->endConnections();
    QTRY_COMPARE_WITH_TIMEOUT(_handler->playbackState().processingState, ProcessingState::completed,
                              kTimeoutMs);
    QVERIFY(!_handler->playbackState().playing);

    // The stream is still the loaded one, so the start is a play request; it must
    // bring the ended stream back.
    QVERIFY(finishes(_handler->playStation(rock)));
    QTRY_VERIFY_WITH_TIMEOUT(_handler->player()->playing(), kTimeoutMs);
    QCOMPARE(_stream->connections(), 2);
}

void TestAudioHandler::pauseDuringAStartKeepsSilence() {
    const Station rock = playableStation(_stream->url());
    const QFuture<void> started = _handler->playStation(rock);
    // Makes sure that the pause below really falls into a start under way; with a finished start
    // this test would only repeat the plain pause case.
    QVERIFY(!started.isFinished());
    _handler->wantPlaying = false;  // as the screens do right before they pause
    QVERIFY(finishes(_handler->pause()));
    // A start overtaken by a pause must still finish its future, or whoever waits for it would
    // hang.
    QVERIFY(finishes(started));
    // That something does not happen cannot be polled for, so a late play request gets half a
    // second to show itself.
    QTest::qWait(500);
    QVERIFY(!_handler->player()->playing());
    QVERIFY(!_handler->playbackState().playing);

    // The stream stayed loaded: playing it now is only a play request.
    QVERIFY(finishes(_handler->playStation(rock)));
    QTRY_VERIFY_WITH_TIMEOUT(_handler->player()->playing(), kTimeoutMs);
    QCOMPARE(_stream->connections(), 1);
}

void TestAudioHandler::secondStationDuringAStartWins() {
    LoopbackStream other(_mp3);
    QVERIFY(other.listen());
    const Station first = playableStation(_stream->url(), u"Erste"_qs);
    const Station second = playableStation(other.url(), u"Zweite"_qs);

    // The first start's load is cut short by the second one; that start ends quietly: no
    // error, and no reconnect (the second start goes on).
    QSignalSpy scheduled(_handler.get(), &FmBaseHandler::reconnectScheduled);
    QTest::failOnWarning(QRegularExpression(u"audio _start error"_qs));
    const QFuture<void> a = _handler->playStation(first);
    const QFuture<void> b = _handler->playStation(second);
    QVERIFY(finishes(a));
    QVERIFY(finishes(b));
    QTRY_VERIFY_WITH_TIMEOUT(_handler->player()->playing(), kTimeoutMs);
    QVERIFY(scheduled.isEmpty());
    QVERIFY(!_handler->reconnecting());
    QCOMPARE(_handler->player()->url(), second.streamUrl);
    QCOMPARE(_handler->mediaItem()->title, u"Zweite");

    // The stream that won counts as loaded: playing it again is only a play request.
    QVERIFY(finishes(_handler->playStation(second)));
    QVERIFY(_handler->player()->playing());
    QCOMPARE(other.connections(), 1);
}

void TestAudioHandler::startGoesOnToSoundWithoutThisThread() {
    StreamThread server(_mp3);
    server.start();
    // server.url() returns only once the stream is listening. The stream from init() would not do
    // here: it lives on this thread and could not send anything during the sleep.
    const QFuture<void> started = _handler->playStation(playableStation(server.url()));
    // Nothing runs on this thread for a while: the stream must preroll and play by itself,
    // not wait here between loading and playing.
    QThread::msleep(2500);
    QVERIFY(finishes(started));
    QVERIFY(_handler->player()->playing());
    // Of the 2500 ms slept, up to 1500 ms may go to connecting and prerolling, which leaves at
    // least 1000 ms of playback. A start that had waited for this thread would be close to zero
    // here.
    QVERIFY2(_handler->player()->position() >= std::chrono::milliseconds(1000),
             qPrintable(QString::number(_handler->player()->position().count())));
}

// The stream opened ahead fails (no such mount) while this thread is busy, and a start takes
// it over before the close of the failed stream comes round: the start reports the failure
// instead of waiting on a stream that never plays, and the next start connects afresh.
void TestAudioHandler::startTakesOverTheFailureOfTheStreamOpenedAhead() {
    StreamThread server(_mp3, LoopbackStream::Mode::notFound);
    server.start();
    const QString url = server.url();
    AudioPlayer* player = _handler->player();
    player->preconnect(url);
    QThread::msleep(1000);
    QCOMPARE(player->preconnectedUrl(), url);
    QSignalSpy errors(player, &AudioPlayer::playbackError);
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(u"^audio _start error: .*404 Not Found"_qs));
    QVERIFY(finishes(_handler->playStation(playableStation(url))));
    QCOMPARE(errors.count(), 1);
    QCOMPARE(player->processingState(), ProcessingState::idle);
    QVERIFY(player->preconnectedUrl().isEmpty());
}

void TestAudioHandler::switchingLeavesOnlyTheNewStreamOpen() {
    LoopbackStream other(_mp3);
    QVERIFY(other.listen());
    const Station first = playableStation(_stream->url(), u"Erste"_qs);
    const Station second = playableStation(other.url(), u"Zweite"_qs);
    QVERIFY(finishes(_handler->playStation(first)));
    QTRY_VERIFY_WITH_TIMEOUT(_handler->player()->playing(), kTimeoutMs);

    // The stream switched away from is torn down (its connection closes), the new one plays.
    for (int i = 0; i < 4; ++i) {
        // Even rounds go to the second station and odd ones back to the first: second, first,
        // second, first. As the first one plays before the loop, every round is a real switch, and
        // each stream is both left and opened again.
        const bool toSecond = i % 2 == 0;
        QVERIFY(finishes(_handler->playStation(toSecond ? second : first)));
        QTRY_VERIFY_WITH_TIMEOUT(_handler->player()->playing(), kTimeoutMs);
        QCOMPARE(_handler->player()->url(), toSecond ? second.streamUrl : first.streamUrl);
        LoopbackStream& left = toSecond ? *_stream : other;
        LoopbackStream& playing = toSecond ? other : *_stream;
        QTRY_COMPARE_WITH_TIMEOUT(left.openConnections(), 0, kTimeoutMs);
        QCOMPARE(playing.openConnections(), 1);
    }
}

void TestAudioHandler::unansweredRequestIsRacedOnAFreshConnection_data() {
    QTest::addColumn<int>("unanswered");
    QTest::addColumn<int>("answerDelayMs");
    QTest::addColumn<int>("connections");
    QTest::addColumn<int>("soundWithinMs");
    // Answered in time: one connection, no race.
    QTest::newRow("answered at once") << 0 << 0 << 1 << kTimeoutMs;
    // The first request is never answered (without the race: no sound until the source gives
    // up, 15 s later); the second connection plays, and the first is closed.
    QTest::newRow("first request lost") << 1 << 0 << 2 << 3000;
    // A server slower than the wait answers both: one of them plays, the other is closed.
    QTest::newRow("slow server") << 0 << 700 << 2 << kTimeoutMs;
}

void TestAudioHandler::unansweredRequestIsRacedOnAFreshConnection() {
    QFETCH(int, unanswered);
    QFETCH(int, answerDelayMs);
    QFETCH(int, connections);
    QFETCH(int, soundWithinMs);
    _stream->setUnanswered(unanswered);
    _stream->setAnswerDelay(std::chrono::milliseconds(answerDelayMs));
    QVERIFY(finishes(_handler->playStation(playableStation(_stream->url(), u"Rennen"_qs))));
    QTRY_VERIFY_WITH_TIMEOUT(_handler->player()->playing(), soundWithinMs);
    QTRY_COMPARE_WITH_TIMEOUT(_stream->openConnections(), 1, kTimeoutMs);
    QCOMPARE(_stream->connections(), connections);
    // The stream goes on on the connection that won.
    const auto position = _handler->player()->position();
    QTRY_VERIFY_WITH_TIMEOUT(_handler->player()->position() > position, kTimeoutMs);
    QCOMPARE(_stream->openConnections(), 1);
}

namespace {

// Points the default output at `address` for the life of the guard.
auto useSoundServer(const QString& address) {
    // qgetenv() returns an empty array for an unset variable as well, so a variable that was set
    // but empty is unset afterwards. The returned guard has to be kept in a named variable;
    // dropped, it would restore the old value at once.
    const QByteArray previous = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", address.toUtf8());
    return qScopeGuard([previous] {
        if (previous.isEmpty())
            qunsetenv("PULSE_SERVER");
        else
            qputenv("PULSE_SERVER", previous);
    });
}

int streamsOn(const olvani::test::PrivatePulse& pulse) {
    const QString out = pulse.pactlOutput({u"list"_qs, u"short"_qs, u"sink-inputs"_qs});
    // pactl prints one line per stream and pactlOutput() trims the last line break, so two streams
    // leave one break, and 1 + 1 = 2. A failed pactl also counts as 0, which is why the callers
    // wait for 1.
    return out.isEmpty() ? 0 : int(out.count(u'\n') + 1);
}

}  // namespace

void TestAudioHandler::stationsFollowEachOtherOnTheDefaultOutput() {
    olvani::test::PrivatePulse pulse;
    if (pulse.address().isEmpty()) QSKIP("pulseaudio did not start");
    // Set before the handler exists, so that it cannot connect to the desktop's server. Locals are
    // destroyed in reverse order: the handler goes first, then the variable is restored, then the
    // daemon ends.
    const auto restore = useSoundServer(pulse.address());
    SimpleAudioHandler handler;  // no sink of the test's: the desktop's default output
    LoopbackStream other(_mp3);
    QVERIFY(other.listen());

    // The first station finds the output, the next ones use it; only the station that
    // plays has a stream on the sound server.
    const QList<Station> order{playableStation(_stream->url()), playableStation(other.url()),
                               playableStation(_stream->url())};
    for (const Station& next : order) {
        QVERIFY(finishes(handler.playStation(next)));
        QTRY_VERIFY_WITH_TIMEOUT(handler.player()->playing(), kTimeoutMs);
        QCOMPARE(handler.player()->url(), next.streamUrl);
        // Polled, because the stream of the station just left may still be on the server for a
        // moment after the new one plays.
        QTRY_COMPARE_WITH_TIMEOUT(streamsOn(pulse), 1, kTimeoutMs);
    }
}

void TestAudioHandler::soundServerRestartedWhileStopped() {
    // Declared outside the block below so that it outlives the first daemon and carries what it
    // learnt there into the second start.
    SimpleAudioHandler handler;
    handler.reconnectDelayScale = 0.1;
    const Station rock = playableStation(_stream->url());
    {
        olvani::test::PrivatePulse first;
        if (first.address().isEmpty()) QSKIP("pulseaudio did not start");
        const auto restore = useSoundServer(first.address());
        QVERIFY(finishes(handler.playStation(rock)));
        QTRY_VERIFY_WITH_TIMEOUT(handler.player()->playing(), kTimeoutMs);
        QVERIFY(finishes(handler.stop()));
    }
    // The sound server the output was learnt on is gone; another one runs now. The next
    // start may fail once on the old connection (then "stream error" and "audio _start
    // error" are logged), or the old connection is already known to be gone; either way
    // it finds the new server by itself.
    olvani::test::PrivatePulse second;
    // A failure and not a skip: the first daemon did start, so pulseaudio is known to work on this
    // machine.
    QVERIFY(!second.address().isEmpty());
    const auto restore = useSoundServer(second.address());
    // The future is not waited for, since this first attempt is allowed to fail. Only the sound on
    // the new server counts.
    handler.playStation(rock);
    QTRY_VERIFY_WITH_TIMEOUT(handler.player()->playing(), kTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(streamsOn(second), 1, kTimeoutMs);
}

void TestAudioHandler::failedStartIsLoggedAndReloadsNextTime_data() {
    QTest::addColumn<QString>("kind");
    // What the log line names.
    QTest::addColumn<QString>("cause");
    QTest::newRow("not an address") << u"invalid"_qs << u"Ungültige Stream-Adresse"_qs;
    QTest::newRow("unknown scheme") << u"scheme"_qs << u"."_qs;
    QTest::newRow("connection refused") << u"refused"_qs << u"cannot connect: "_qs;
    QTest::newRow("not audio") << u"html"_qs << u"not audio: the server sent text/html"_qs;
    QTest::newRow("redirect loop")
        << u"redirects"_qs << u"too many redirects \\(the last one 302 Found to http"_qs;
    QTest::newRow("no such mount") << u"404"_qs << u"the server answered 404 Not Found"_qs;
}

void TestAudioHandler::failedStartIsLoggedAndReloadsNextTime() {
    QFETCH(QString, kind);
    QFETCH(QString, cause);
    QString url;
    if (kind == u"invalid") {
        url = u"kein stream"_qs;
    } else if (kind == u"scheme") {
        url = u"olvani-nope://127.0.0.1/live.mp3"_qs;
    } else if (kind == u"refused") {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        url = QStringLiteral("http://127.0.0.1:%1/live.mp3").arg(closed.serverPort());
    } else {
        _stream->setMode(kind == u"html"        ? LoopbackStream::Mode::html
                         : kind == u"redirects" ? LoopbackStream::Mode::redirectLoop
                                                : LoopbackStream::Mode::notFound);
        url = _stream->url();
    }
    QSignalSpy errors(_handler->player(), &AudioPlayer::playbackError);
    const Station broken = playableStation(url);

    for (int attempt = 1; attempt <= 2; ++attempt) {
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(u"^audio _start error: .*"_qs + cause));
        QVERIFY(finishes(_handler->playStation(broken)));
        QVERIFY(!_handler->player()->playing());
        QCOMPARE(_handler->player()->processingState(), ProcessingState::idle);
        // Every attempt loads the stream again and fails again.
        QCOMPARE(errors.count(), attempt);
        QVERIFY(errors.last().at(0).toInt() != 0);
        QVERIFY(!errors.last().at(1).toString().isEmpty());
    }
    QVERIFY(_handler->wantPlaying);
    if (kind == u"html") QCOMPARE(_stream->connections(), 2);

    // The handler stays usable.
    _stream->setMode(LoopbackStream::Mode::audio);
    QVERIFY(finishes(_handler->playStation(playableStation(_stream->url()))));
    QTRY_VERIFY_WITH_TIMEOUT(_handler->player()->playing(), kTimeoutMs);
}

// A stream with ICY metadata (every Icecast station) is typefound by its demuxer, which tries
// every typefinder on the bytes between the metadata. The subtitle formats' one, the only
// one outside the typefinders' own plug-in, would load the subtitle plug-in and keep PCRE2's
// JIT resident. The bytes start mid-stream, as a listener joins.
void TestAudioHandler::typefindingLeavesTheSubtitlePlugInAlone() {
    const QByteArray joined = _mp3.mid(5000, 16 * 1024);
    GstBuffer* buffer = gst_buffer_new_memdup(joined.constData(), joined.size());
    GstCaps* caps = gst_type_find_helper_for_buffer(nullptr, buffer, nullptr);
    gst_buffer_unref(buffer);
    QVERIFY(caps);
    const QString found =
        QString::fromUtf8(gst_structure_get_name(gst_caps_get_structure(caps, 0)));
    gst_caps_unref(caps);
    QCOMPARE(found, u"audio/mpeg"_qs);

    GstPlugin* subtitles = gst_registry_find_plugin(gst_registry_get(), "subparse");
    const bool loaded = subtitles && gst_plugin_is_loaded(subtitles);
    if (subtitles) gst_object_unref(subtitles);
    QVERIFY(!loaded);
}

QTEST_GUILESS_MAIN(TestAudioHandler)
#include "test_audio_handler.moc"
