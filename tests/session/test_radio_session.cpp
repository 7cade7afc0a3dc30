// The radio session with no view at all: the desktop's Next, Previous and Play (MPRIS calls
// the handler's skipToNext, skipToPrevious and play) go from the handler to the session and
// back down to the handler, and every station they pick plays.
#include "session/radio_session.h"
#include "ui_fixture.h"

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

QTEST_MAIN(TestRadioSession)
#include "test_radio_session.moc"
