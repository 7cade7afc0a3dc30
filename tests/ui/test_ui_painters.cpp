// The painters and effects: station art, sparkline, glow and pulsing dot.
#include "core/station_art.h"
#include "ui/radio/player_screen_state.h"
#include "ui/radio/spark_painter.h"
#include "ui/radio/station_art_painter.h"
#include "ui/shared/glow_background.h"
#include "ui/shared/painted_item.h"
#include "ui/shared/pulsing_dot.h"

#include <QImage>
#include <QPainter>
#include <QQuickWindow>
#include <QTest>

#include <cmath>

using namespace olvani;

namespace {

QImage paintArt(const QString& id, double opacity, QSize size = {200, 270}, double t = 0) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter painter(&image);
    StationArtPainter::paintArt(painter, QRectF(QPointF(0, 0), size), StationArt::of(id), t,
                                opacity);
    return image;
}

// A painted item that fills itself with one colour.
class Swatch : public PaintedItem {
public:
    QColor colour = Qt::red;
    int paints = 0;
    void paint(QPainter* painter) override {
        ++paints;
        painter->fillRect(QRectF(0, 0, width(), height()), colour);
    }
};

double brightness(QRgb c) {
    return qRed(c) + qGreen(c) + qBlue(c);
}

}  // namespace

class TestUiPainters : public QObject {
    Q_OBJECT

private slots:
    void notLiveArtReadsDarker_data();
    void notLiveArtReadsDarker();
    void burstRaysStartPointingRight();
    void sparkPoints_data();
    void sparkPoints();
    void sparkLineIsDrawnWhereThePointsAre();
    void glowDiscsAtPhaseZero();
    void pulsingDotAtPhaseZero();
    void gridColumns_data();
    void gridColumns();
    void paintedItemShowsWhatItPaints();
};

void TestUiPainters::notLiveArtReadsDarker_data() {
    QTest::addColumn<QString>("id");
    for (const char* id : {"pop", "rock", "schlager", "live", "remix", "abc"})
        QTest::newRow(id) << QString::fromUtf8(id);
}

void TestUiPainters::notLiveArtReadsDarker() {
    QFETCH(QString, id);
    const QImage live = paintArt(id, 1.0);
    const QImage dim = paintArt(id, 0.38);
    // The top-right corner: the shade is faint there, so the gradient dominates.
    const QPoint p(190, 10);
    QVERIFY2(brightness(dim.pixel(p)) < 0.6 * brightness(live.pixel(p)),
             qPrintable(QStringLiteral("%1 vs %2")
                            .arg(brightness(dim.pixel(p)))
                            .arg(brightness(live.pixel(p)))));
    // The shade keeps full strength: the bottom-left corner is dark in both.
    QVERIFY(brightness(live.pixel(2, 267)) < 0.5 * brightness(live.pixel(p)));
}

void TestUiPainters::burstRaysStartPointingRight() {
    // "pop" is a burst: at t = 0 ray 0 runs from c = (0.72 W, 0.5 H) straight to the right.
    const QImage image = paintArt(QStringLiteral("pop"), 1.0, {300, 200});
    const QImage plain = [] {
        StationArt art = StationArt::of(QStringLiteral("pop"));
        QImage image(300, 200, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        QPainter painter(&image);
        art.pattern = ArtPattern::grid;  // no line through the probe points below
        StationArtPainter::paintArt(painter, QRectF(0, 0, 300, 200), art, 0, 1.0);
        return image;
    }();
    const QPoint onRay(int(0.72 * 300 + 40), 100);
    QVERIFY(brightness(image.pixel(onRay)) > brightness(plain.pixel(onRay)) + 10);
    // A quarter turn later (t = 2π·... ) the ray no longer lies there.
    const QImage turned = paintArt(QStringLiteral("pop"), 1.0, {300, 200}, 0.3);
    QVERIFY(brightness(turned.pixel(onRay)) < brightness(image.pixel(onRay)) - 10);
}

void TestUiPainters::sparkPoints_data() {
    QTest::addColumn<QList<qreal>>("samples");
    QTest::addColumn<QList<QPointF>>("points");
    QTest::newRow("0, 5, 10") << QList<qreal>{0, 5, 10}
                              << QList<QPointF>{{0, 33}, {50, 17}, {100, 1}};
    QTest::newRow("all zero: flat line above the bottom")
        << QList<qreal>{0, 0} << QList<QPointF>{{0, 33}, {100, 33}};
    QTest::newRow("one sample: nothing") << QList<qreal>{7} << QList<QPointF>{};
}

void TestUiPainters::sparkPoints() {
    QFETCH(QList<qreal>, samples);
    QTEST(SparkPainter::points(samples, QSizeF(100, 34)), "points");
}

void TestUiPainters::sparkLineIsDrawnWhereThePointsAre() {
    QImage image(101, 34, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    SparkPainter::paintSpark(painter, QSizeF(101, 34), {10, 10}, QColor(0xFFFF0000));
    painter.end();
    // The line at y = 1 is opaque red; the area below fades out towards the bottom.
    QVERIFY(qAlpha(image.pixel(50, 1)) > 200);
    QVERIFY(qAlpha(image.pixel(50, 10)) < 100);
    QVERIFY(qAlpha(image.pixel(50, 32)) < qAlpha(image.pixel(50, 10)));
}

void TestUiPainters::glowDiscsAtPhaseZero() {
    const QSizeF size(1000, 600);
    const auto blobs = GlowPainter::blobs(size, 0);
    QCOMPARE(blobs[0].centre, QPointF(500, 0.63 * 600));
    QCOMPARE(blobs[0].radius, 700.0);
    QVERIFY(qAbs(blobs[1].centre.x() - 1000 * (0.5 + 0.38 * std::sin(2.1))) < 1e-9);
    QVERIFY(qAbs(blobs[1].centre.y() - 600 * (0.35 + 0.28 * std::cos(1.47))) < 1e-9);
    QCOMPARE(blobs[2].radius, 450.0);
    QCOMPARE(blobs[1].color, QColor(0xFFFF6584));
    // A wide, low area: the radius follows the width, the travel the height.
    const auto wide = GlowPainter::blobs(QSizeF(2560, 100), 0);
    QCOMPARE(wide[0].radius, 1792.0);
    QCOMPARE(wide[0].centre.y(), 63.0);

    // The scaled-down texture keeps the look: a disc's colour shows at its centre.
    QImage image(100, 60, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    GlowPainter::paintGlow(painter, image.size(), 0);
    painter.end();
    const QRgb centre = image.pixel(50, 38);
    QVERIFY(qBlue(centre) > qRed(centre));  // violet over the dark base
    QCOMPARE(qAlpha(image.pixel(0, 0)), 255);
}

void TestUiPainters::pulsingDotAtPhaseZero() {
    QCOMPARE(PulsingDot::haloDiameter(5, 0), 5.0);
    QCOMPARE(PulsingDot::haloAlpha(0), 0.4);
    QCOMPARE(PulsingDot::haloDiameter(5, 1), 15.0);
    QCOMPARE(PulsingDot::haloAlpha(1), 0.0);

    PulsingDot dot;
    dot.setDotSize(5);
    QCOMPARE(dot.implicitWidth(), 15.0);
    QCOMPARE(dot.implicitHeight(), 15.0);
    dot.setSize(QSizeF(15, 15));
    dot.freezeAt(0);
    QImage image(15, 15, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    dot.paint(&painter);
    painter.end();
    QCOMPARE(image.pixelColor(7, 7).rgb(), QColor(0xFF00E676).rgb());
    // At v = 0 the halo equals the dot: only the dot's soft glow lies beyond it.
    QVERIFY(qAlpha(image.pixel(7, 0)) < 160);
}

void TestUiPainters::gridColumns_data() {
    QTest::addColumn<double>("width");
    QTest::addColumn<int>("columns");
    QTest::newRow("2560") << 2560.0 << 4;
    QTest::newRow("1050") << 1050.0 << 4;
    QTest::newRow("1049") << 1049.0 << 3;
    QTest::newRow("700") << 700.0 << 3;
    QTest::newRow("699") << 699.0 << 2;
}

void TestUiPainters::gridColumns() {
    QFETCH(double, width);
    QTEST(PlayerScreenState::columnsFor(width), "columns");
}

// A painter on screen follows a repaint it asks for, its size and whether it
// is shown; with no size it shows nothing.
void TestUiPainters::paintedItemShowsWhatItPaints() {
    QQuickWindow window;
    window.setColor(Qt::black);
    window.resize(200, 100);
    Swatch swatch;
    swatch.setParentItem(window.contentItem());
    swatch.setSize({50, 50});
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto at = [&](int x, int y) { return window.grabWindow().pixelColor(x, y); };
    QTRY_COMPARE(at(25, 25), QColor(Qt::red));
    QCOMPARE(at(75, 25), QColor(Qt::black));

    swatch.colour = Qt::blue;
    swatch.update();
    QTRY_COMPARE(at(25, 25), QColor(Qt::blue));

    swatch.setWidth(100);
    QTRY_COMPARE(at(75, 25), QColor(Qt::blue));

    // Hidden, it lets its pixels go; shown again, it paints them anew.
    QVERIFY(swatch.holdsPixels());
    swatch.setVisible(false);
    QTRY_VERIFY(!swatch.holdsPixels());
    QCOMPARE(at(25, 25), QColor(Qt::black));
    const int paints = swatch.paints;
    swatch.setVisible(true);
    QTRY_COMPARE(at(25, 25), QColor(Qt::blue));
    QCOMPARE(swatch.paints, paints + 1);

    swatch.setSize({0, 0});
    QTRY_COMPARE(at(25, 25), QColor(Qt::black));
}

QTEST_MAIN(TestUiPainters)
#include "test_ui_painters.moc"
