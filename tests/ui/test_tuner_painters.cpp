// The hidden tuner's painters rendered offscreen into images, their repaint
// rule, and the now-playing sheet's own mapping of the player's state.
#include "session/play_state.h"
#include "ui/tuner/tuner_painters.h"

#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

using namespace olvani;

namespace {

template <typename Painter>
QImage render(Painter& item, QSize size) {
    item.setSize(size);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter painter(&image);
    item.paint(&painter);
    return image;
}

bool reddish(QRgb c) {
    return qRed(c) > 150 && qGreen(c) < 120 && qBlue(c) < 120;
}

int brightness(QRgb c) {
    return qRed(c) + qGreen(c) + qBlue(c);
}

// The brightest pixel in a rectangle.
int peak(const QImage& image, QRect rect) {
    int best = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            best = std::max(best, brightness(image.pixel(x, y)));
    return best;
}

}  // namespace

class TestTunerPainters : public QObject {
    Q_OBJECT
private slots:
    void dialDrawsScaleMarkersNeedleAndGhost() {
        DialPainter dial;
        dial.setPxPerMHz(100);  // 700 px wide: 7 MHz
        dial.setFreq(105.0);
        dial.setMarkers({{105.3, QStringLiteral("POP"), 0xFF2255FF, true}});
        const QImage image = render(dial, {700, 132});
        // The needle in the middle, red, from y 14 to 78.
        QVERIFY(reddish(image.pixel(350, 50)));
        QVERIFY(!reddish(image.pixel(350, 10)));
        // Ticks: 106.0 (whole, 26 long) at x 450; 105.1 (tenth, 9 long) at x 360.
        QVERIFY(brightness(image.pixel(450, 55)) > 300);
        QVERIFY(brightness(image.pixel(360, 38)) > brightness(image.pixel(365, 38)) + 30);
        QVERIFY(brightness(image.pixel(360, 50)) < brightness(image.pixel(450, 50)) - 100);
        // The label "106" under its tick, the readout under the needle.
        QVERIFY(peak(image, QRect(440, 66, 20, 12)) > 250);
        QVERIFY(peak(image, QRect(300, 92, 100, 22)) > 400);
        // The marker at 105.3 (x 380) in its colour, the ghost's dot at 107.9 (x 640).
        const QRgb marker = image.pixel(380, 23);
        QVERIFY(qBlue(marker) > 200 && qRed(marker) < 80);
        const QRgb ghost = image.pixel(640, 25);
        QVERIFY(qRed(ghost) > 150 && qBlue(ghost) > 60);
        // Beyond 108.0 there is no scale: no tick at 108.3 (x 680).
        QVERIFY(brightness(image.pixel(680, 40)) < 60);
    }

    void dialTicksFollowTheTable() {
        const QList<DialPainter::Tick> ticks = DialPainter::ticks(87.9, 100, 700);
        // Within 4 MHz of 87.9, but nothing below 87.5: 87.5 ... 91.9.
        QCOMPARE(ticks.first().k, 875);
        QCOMPARE(ticks.first().kind, DialPainter::TickKind::half);
        QCOMPARE(ticks.first().x, 310.0);
        QCOMPARE(ticks.last().k, 919);
        QCOMPARE(ticks[5].k, 880);
        QCOMPARE(ticks[5].kind, DialPainter::TickKind::whole);
        QCOMPARE(ticks[6].kind, DialPainter::TickKind::tenth);
        QCOMPARE(DialPainter::ticks(100.0, 100, 700).size(), 81);
    }

    void repaintOnlyWhenDrawnValuesChange() {
        DialPainter dial;
        QSignalSpy freq(&dial, &DialPainter::freqChanged);
        QSignalSpy glow(&dial, &DialPainter::glowChanged);
        dial.setFreq(96.5);
        dial.setFreq(96.5);  // the same number: nothing to draw anew
        QCOMPARE(freq.count(), 1);
        dial.setFreq(qQNaN());
        dial.setFreq(qQNaN());  // a NaN always counts as different
        QCOMPARE(freq.count(), 3);
        dial.setGlow(0.8);
        dial.setGlow(0.8);
        QCOMPARE(glow.count(), 1);
        QCOMPARE(freq.count(), 3);  // the glow alone leaves the frequency alone

        ChargeRingPainter ring;
        QSignalSpy progress(&ring, &ChargeRingPainter::progressChanged);
        ring.setProgress(0.5);
        ring.setProgress(0.5);
        QCOMPARE(progress.count(), 1);
    }

    void staticIsSeededByTime() {
        QCOMPARE(StaticPainter::bars(0.25), StaticPainter::bars(0.25));
        QCOMPARE(StaticPainter::bars(0.2501), StaticPainter::bars(0.2502));  // same seed 250
        QVERIFY(StaticPainter::bars(0.25) != StaticPainter::bars(0.251));
        for (const StaticPainter::Bar& bar : StaticPainter::bars(0.7)) {
            QVERIFY(bar.height >= 0 && bar.height < 0.75);
            QVERIFY(bar.alpha >= 0.03 && bar.alpha < 0.1);
        }
        StaticPainter noise;
        noise.setT(0.55);  // the scan line at 0.935 of 186, below every bar
        const QImage image = render(noise, {900, 186});
        QVERIFY(brightness(image.pixel(5, 174)) > 0);
        QCOMPARE(brightness(image.pixel(5, 180)), 0);
        // Bars are centred: the middle row is lit where a bar stands, the
        // top row never (bars reach at most 75 % of the height).
        QCOMPARE(peak(image, QRect(0, 0, 900, 1)), 0);
        QVERIFY(peak(image, QRect(0, 93, 900, 1)) > 0);
    }

    void chargeRingSweepsClockwiseFromTwelve() {
        ChargeRingPainter ring;
        ring.setProgress(0.5);
        const QImage half = render(ring, {100, 100});    // r = 47 about (50, 50)
        QVERIFY(peak(half, QRect(48, 1, 5, 4)) > 200);   // 12 o'clock
        QVERIFY(peak(half, QRect(95, 48, 4, 5)) > 200);  // 3 o'clock
        QCOMPARE(peak(half, QRect(1, 48, 4, 5)), 0);     // 9 o'clock: not yet
        QCOMPARE(peak(half, QRect(48, 48, 5, 5)), 0);    // not joined to the centre

        ring.setProgress(0.95);  // the thin circle fades in above 0.9
        const QImage almost = render(ring, {100, 100});
        QVERIFY(peak(almost, QRect(1, 48, 4, 5)) > 0);
        ring.setProgress(0.0);
        QCOMPARE(peak(render(ring, {100, 100}), QRect(0, 0, 100, 100)), 0);
    }

    // The sheet maps the player's state without the listener's wish to play:
    // an idle player shows the play button even while the bar shows connecting.
    void sheetStateMapping_data() {
        QTest::addColumn<bool>("playing");
        QTest::addColumn<ProcessingState>("processing");
        QTest::addColumn<PlayState>("sheet");
        QTest::addColumn<PlayState>("bar");  // with wantPlaying true
        QTest::newRow("playing") << true << ProcessingState::ready << PlayState::playing
                                 << PlayState::playing;
        QTest::newRow("loading") << false << ProcessingState::loading << PlayState::buffering
                                 << PlayState::buffering;
        QTest::newRow("idle while the bar connects")
            << false << ProcessingState::idle << PlayState::idle << PlayState::buffering;
        QTest::newRow("ready: paused")
            << false << ProcessingState::ready << PlayState::paused << PlayState::buffering;
        QTest::newRow("completed: paused")
            << false << ProcessingState::completed << PlayState::paused << PlayState::buffering;
    }
    void sheetStateMapping() {
        QFETCH(bool, playing);
        QFETCH(ProcessingState, processing);
        const PlayerState state{playing, processing};
        QTEST(toPlayState(state, false), "sheet");
        QTEST(toPlayState(state, true), "bar");
    }
};

QTEST_MAIN(TestTunerPainters)
#include "test_tuner_painters.moc"
