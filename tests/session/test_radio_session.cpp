// The radio session with no view at all: the desktop's Next, Previous and Play (MPRIS calls
// the handler's skipToNext, skipToPrevious and play) go from the handler to the session and
// back down to the handler, and every station they pick plays.
#include "session/radio_session.h"
#include "ui_fixture.h"

#include <QElapsedTimer>
#include <QSignalSpy>

using namespace olvani;
using namespace olvani::testing;

class TestRadioSession : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { AudioPlayer::initBackend(); }
    void init() {
        fx.emplace();
        QVERIFY(fx->setUp());
        fx->makeService();
        QVERIFY(!fx->handler->canSkip());
        QVERIFY(finish(fx->service->start()));
    }
    void cleanup() {
        fx->tearDown();
        fx.reset();
    }

    void desktopCommandsPlayThroughTheSession_data();
    void desktopCommandsPlayThroughTheSession();
    void approachedStationIsConnectedAheadUntilLeftLongEnough();
    void startPlaysFromTheStreamConnectedAhead();
    void switchConnectsBeforeTheSelectionIsHeard();
    void noConnectionAhead_data();
    void noConnectionAhead();
    void settingIsKeptWithThePreferences();

private:
    std::optional<UiFixture> fx;
};

void TestRadioSession::desktopCommandsPlayThroughTheSession_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("expected");
    // pop is selected at start; remix is coming soon and klassik in maintenance.
    QTest::newRow("Next") << u"next"_qs << u"rock"_qs;
    QTest::newRow("Previous wraps past remix") << u"previous"_qs << u"rock"_qs;
    QTest::newRow("Play before any station: the selected one") << u"play"_qs << u"pop"_qs;
}

void TestRadioSession::desktopCommandsPlayThroughTheSession() {
    QFETCH(QString, command);
    QFETCH(QString, expected);
    FmBaseHandler* handler = fx->handler.get();
    QVERIFY(handler->canSkip());  // the session told the handler once stations were there
    QSignalSpy states(fx->session.get(), &RadioSession::playStateChanged);
    if (command == u"next")
        handler->skipToNext();
    else if (command == u"previous")
        handler->skipToPrevious();
    else
        handler->play();
    QCOMPARE(fx->service->selectedId(), OptText(expected));
    QCOMPARE(fx->session->playState(), PlayState::buffering);
    QVERIFY(handler->wantPlaying);
    QVERIFY(fx->waitFor([&] { return fx->session->playing(); }));
    QCOMPARE(handler->station()->id, expected);
    QVERIFY(states.count() >= 2);  // connecting, then playing
}

void TestRadioSession::approachedStationIsConnectedAheadUntilLeftLongEnough() {
    RadioSession* session = fx->session.get();
    test::LoopbackStream* stream = fx->stream.get();
    session->approachStation(u"rock"_qs);
    QVERIFY(fx->waitFor([&] { return stream->openConnections() == 1; }));
    QCOMPARE(session->preconnectedId(), u"rock"_qs);
    QVERIFY(!fx->handler->player()->playing());
    QCOMPARE(session->playState(), PlayState::idle);

    // Another station replaces it: still one stream open ahead.
    session->approachStation(u"pop"_qs);
    QCOMPARE(session->preconnectedId(), u"rock"_qs);  // until pop has rested
    QVERIFY(fx->waitFor([&] { return session->preconnectedId() == u"pop"; }));
    QVERIFY(
        fx->waitFor([&] { return stream->connections() == 2 && stream->openConnections() == 1; }));
    session->leaveStation(u"rock"_qs);  // no longer the one open: nothing changes

    // Coming back within the linger keeps it; leaving for good closes it after the linger.
    session->leaveStation(u"pop"_qs);
    QTest::qWait(500);
    session->approachStation(u"pop"_qs);
    session->leaveStation(u"pop"_qs);
    QElapsedTimer left;
    left.start();
    QVERIFY(fx->waitFor([&] { return stream->openConnections() == 0; }, 6000));
    QVERIFY2(left.elapsed() >= RadioSession::preconnectLingerMs - 100,
             qPrintable(QString::number(left.elapsed())));
    QCOMPARE(stream->connections(), 2);
    QVERIFY(session->preconnectedId().isEmpty());
}

void TestRadioSession::startPlaysFromTheStreamConnectedAhead() {
    RadioSession* session = fx->session.get();
    test::LoopbackStream* stream = fx->stream.get();
    session->approachStation(u"rock"_qs, 0);
    QVERIFY(fx->waitFor([&] { return stream->openConnections() == 1; }));
    QTest::qWait(300);  // the pointer rests a little longer: the stream has prerolled
    QCOMPARE(session->playStationById(u"rock"_qs), RadioSession::Outcome::done);
    QVERIFY(fx->waitFor([&] { return session->playing(); }));
    QCOMPARE(stream->connections(), 1);  // the start connected nowhere
    QVERIFY(session->preconnectedId().isEmpty());
    // It goes on as any stream does.
    const auto position = fx->handler->player()->position();
    QVERIFY(fx->waitFor([&] { return fx->handler->player()->position() > position; }));
    QCOMPARE(stream->openConnections(), 1);
    // The stall watchdog counts the pipeline that was taken over: its sound flows.
    QVERIFY(fx->waitFor([&] { return fx->handler->player()->soundFlowing(); }));
    // Approaching the station that plays opens nothing.
    session->approachStation(u"rock"_qs, 0);
    QTest::qWait(300);
    QCOMPARE(stream->connections(), 1);
}

// What follows the selection (cards, mini player, sheet) runs after the new stream is on its way,
// and the start takes that stream over: one connection per station.
void TestRadioSession::switchConnectsBeforeTheSelectionIsHeard() {
    RadioSession* session = fx->session.get();
    AudioPlayer* player = fx->handler->player();
    QCOMPARE(session->playStationById(u"pop"_qs), RadioSession::Outcome::done);
    QVERIFY(fx->waitFor([&] { return session->playing(); }));
    const QString rock = fx->service->stationById(u"rock"_qs)->streamUrl;
    QStringList streamAtSelection;
    connect(fx->service, &LiveRadioService::changed, this,
            [&] { streamAtSelection << player->preconnectedUrl(); });
    QCOMPARE(session->playStationById(u"rock"_qs), RadioSession::Outcome::done);
    QCOMPARE(streamAtSelection, QStringList{rock});
    QVERIFY(player->preconnectedUrl().isEmpty());
    QCOMPARE(player->url(), rock);
    QVERIFY(fx->waitFor([&] { return session->playing(); }));
    QCOMPARE(fx->stream->connections(), 2);
    QCOMPARE(fx->stream->openConnections(), 1);
}

void TestRadioSession::noConnectionAhead_data() {
    QTest::addColumn<QString>("station");
    QTest::addColumn<QString>("condition");
    QTest::newRow("setting off") << u"rock"_qs << u"off"_qs;
    QTest::newRow("metered network") << u"rock"_qs << u"metered"_qs;
    QTest::newRow("coming soon") << u"remix"_qs << QString();
    QTest::newRow("in maintenance") << u"klassik"_qs << QString();
    QTest::newRow("unknown station") << u"nope"_qs << QString();
}

void TestRadioSession::noConnectionAhead() {
    QFETCH(QString, station);
    QFETCH(QString, condition);
    RadioSession* session = fx->session.get();
    if (condition == u"off") session->setPreconnectEnabled(false);
    if (condition == u"metered") session->setMetered(true);
    session->approachStation(station, 0);
    QTest::qWait(400);
    QCOMPARE(fx->stream->connections(), 0);
    QVERIFY(session->preconnectedId().isEmpty());
    if (condition.isEmpty()) return;
    // Turning it off closes one that is open.
    session->setPreconnectEnabled(true);
    session->setMetered(false);
    session->approachStation(station, 0);
    QVERIFY(fx->waitFor([&] { return fx->stream->openConnections() == 1; }));
    if (condition == u"off") session->setPreconnectEnabled(false);
    if (condition == u"metered") session->setMetered(true);
    QVERIFY(fx->waitFor([&] { return fx->stream->openConnections() == 0; }, 2000));
}

void TestRadioSession::settingIsKeptWithThePreferences() {
    QVERIFY(fx->session->preconnectEnabled());
    QSignalSpy changed(fx->session.get(), &RadioSession::preconnectEnabledChanged);
    fx->session->setPreconnectEnabled(false);
    QCOMPARE(changed.count(), 1);
    fx->session.reset();
    fx->makeService();
    QVERIFY(fx->waitFor([&] { return !fx->session->preconnectEnabled(); }, 2000));
    fx->session->setPreconnectEnabled(true);
    fx->session.reset();
    fx->makeService();
    QTest::qWait(200);
    QVERIFY(fx->session->preconnectEnabled());
}

QTEST_MAIN(TestRadioSession)
#include "test_radio_session.moc"
