// The frame ticker follows the animation driver: where the render loop advances the driver
// once per frame, the tuner's motion moves with the frames, not with a timer beside them.
#include "ui/shared/frame_ticker.h"

#include <QAnimationDriver>
#include <QtTest>

using namespace olvani;

namespace {
// A driver that advances only when told, as a render loop does once per frame.
class FrameDriver : public QAnimationDriver {
public:
    qint64 elapsed() const override { return _ms; }
    void frame(qint64 ms) {
        _ms += ms;
        advance();
    }

private:
    qint64 _ms = 0;
};
}  // namespace

class TestFrameTicker : public QObject {
    Q_OBJECT
private slots:
    void ticksOncePerFrameAndNeverBetween();
};

void TestFrameTicker::ticksOncePerFrameAndNeverBetween() {
    FrameDriver driver;
    driver.install();
    FrameTicker ticker;
    int ticks = 0;
    connect(&ticker, &FrameTicker::ticked, this, [&ticks] { ++ticks; });

    ticker.start();
    QVERIFY(ticker.isActive());
    QCOMPARE(ticks, 0);  // the start is no frame
    QTest::qWait(80);    // no frames meanwhile: nothing ticks
    QCOMPARE(ticks, 0);
    driver.frame(16);
    driver.frame(17);
    driver.frame(33);  // a late frame is still one tick
    QCOMPARE(ticks, 3);

    ticker.stop();
    driver.frame(16);
    QCOMPARE(ticks, 3);
    QVERIFY(!ticker.isActive());
    driver.uninstall();
}

QTEST_GUILESS_MAIN(TestFrameTicker)
#include "test_frame_ticker.moc"
