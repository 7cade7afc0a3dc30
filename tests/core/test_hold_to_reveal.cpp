// The hold-to-reveal gesture on a fake clock: when the ring shows, how it
// unwinds, and that a full hold reveals exactly once.
#include "core/hold_to_reveal.h"

#include <QTest>

using namespace olvani;
using State = HoldToRevealController::State;

namespace {

struct Rig {
    Rig() : hold([this] { return now; }) {
        hold.setOnReveal([this] { ++reveals; });
    }
    // Advances the clock frame by frame to `ms` after the start; true when the
    // ring showed on any of those frames.
    bool runTo(qint64 ms) {
        bool ringSeen = false;
        while (now < ms) {
            now = std::min(now + 16, ms);
            hold.tick();
            ringSeen |= hold.ringVisible();
        }
        return ringSeen;
    }

    qint64 now = 0;
    int reveals = 0;
    HoldToRevealController hold;
};

}  // namespace

class TestHoldToReveal : public QObject {
    Q_OBJECT
private slots:
    void shortPressShowsNoRing() {
        Rig rig;
        rig.hold.press();
        QVERIFY(!rig.runTo(400));
        rig.hold.release();
        QCOMPARE(rig.hold.state(), State::unwinding);
        QVERIFY(!rig.runTo(1000));
        QCOMPARE(rig.hold.state(), State::idle);
        QCOMPARE(rig.reveals, 0);
        // The ring starts once the charge passes 0.3, at 450 ms.
        rig.hold.press();
        rig.runTo(1000 + 450);
        QVERIFY(!rig.hold.ringVisible());
        rig.runTo(1000 + 452);
        QVERIFY(rig.hold.ringVisible());
    }

    void releaseAfterOneSecondUnwindsInOneSecond_data() {
        QTest::addColumn<bool>("cancel");  // the gesture taken away acts like a release
        QTest::newRow("release") << false;
        QTest::newRow("cancel") << true;
    }
    void releaseAfterOneSecondUnwindsInOneSecond() {
        QFETCH(bool, cancel);
        Rig rig;
        rig.hold.press();
        rig.runTo(1000);
        cancel ? rig.hold.cancel() : rig.hold.release();
        QVERIFY(qFuzzyCompare(rig.hold.value(), 2.0 / 3.0));
        QVERIFY(qFuzzyCompare(rig.hold.ringProgress(), (2.0 / 3.0 - 0.3) / 0.7));
        rig.runTo(1000 + 548);
        QVERIFY(rig.hold.ringVisible());  // visible for the first 550 ms of the way back
        rig.runTo(1000 + 552);
        QVERIFY(!rig.hold.ringVisible());
        rig.runTo(1999);
        QCOMPARE(rig.hold.state(), State::unwinding);
        rig.runTo(2000);
        QCOMPARE(rig.hold.state(), State::idle);
        QCOMPARE(rig.hold.value(), 0.0);
        QCOMPARE(rig.reveals, 0);
    }

    void fullHoldRevealsOnce() {
        Rig rig;
        rig.hold.press();
        rig.runTo(1499);
        QCOMPARE(rig.reveals, 0);
        rig.runTo(1500);
        QCOMPARE(rig.reveals, 1);
        QCOMPARE(rig.hold.state(), State::revealed);
        QCOMPARE(rig.hold.ringProgress(), 1.0);
        rig.runTo(1500 + 219);
        QVERIFY(rig.hold.ringVisible());
        rig.runTo(1500 + 220);  // the ring vanishes 220 ms after the reveal
        QCOMPARE(rig.hold.state(), State::idle);
        QVERIFY(!rig.hold.ringVisible());
        rig.runTo(4000);  // keeping the finger down fires nothing more
        rig.hold.release();
        rig.runTo(5000);
        QCOMPARE(rig.reveals, 1);
        QCOMPARE(rig.hold.value(), 0.0);
    }

    void revealBetweenFramesIsNotMissed() {
        Rig rig;
        rig.hold.press();
        rig.now = 1600;  // no frame came between the press and the release
        rig.hold.release();
        QCOMPARE(rig.reveals, 1);
        QCOMPARE(rig.hold.state(), State::revealed);  // no unwinding after a reveal
        rig.now = 1720;
        rig.hold.tick();
        QCOMPARE(rig.hold.state(), State::idle);
    }

    void pressWhileUnwindingRestartsFromZero() {
        Rig rig;
        rig.hold.press();
        rig.runTo(1200);
        rig.hold.release();
        rig.runTo(1300);
        rig.hold.press();
        QCOMPARE(rig.hold.value(), 0.0);
        QCOMPARE(rig.hold.state(), State::charging);
        rig.runTo(1300 + 1500);
        QCOMPARE(rig.reveals, 1);
    }

    void newPressRightAfterRevealIsNotCutShort() {
        Rig rig;
        rig.hold.press();
        rig.runTo(1500);
        rig.hold.release();
        rig.runTo(1600);
        rig.hold.press();  // within the 220 ms after the reveal
        rig.runTo(1800);
        QCOMPARE(rig.hold.state(), State::charging);
        QVERIFY(qFuzzyCompare(rig.hold.value(), 200.0 / 1500.0));
        rig.runTo(1600 + 1500);
        QCOMPARE(rig.reveals, 2);
    }
};

QTEST_GUILESS_MAIN(TestHoldToReveal)
#include "test_hold_to_reveal.moc"
