// Projection, map frames and dot fields of the weather maps.
#include "core/geo.h"
#include "core/germany_states.h"

#include <QTest>

#include <cmath>

using namespace olvani;

namespace {

// What the dot field means, point by point: every grid point tested on its own.
QList<QPointF> naiveGrid(const DotField& field, QSizeF area) {
    // Dots are gathered column by column, each from top to bottom. The result is compared as a
    // list, so this order is part of what dotGrid has to match.
    QList<QPointF> dots;
    // The strict comparison leaves out a dot exactly on the right edge; the same holds for the
    // bottom edge in the inner loop.
    for (double x = field.first; x < area.width(); x += field.pitch) {
        for (double y = field.first; y < area.height(); y += field.pitch) {
            // The outline is in degrees and the grid in pixels, so each dot is projected back
            // before the test.
            const LatLon p = xyToLatLon(field.box, {x, y}, area);
            if (pointInPolygon(field.outline, p.lat, p.lon)) dots.append({x, y});
        }
    }
    return dots;
}

// Reduces a field to its distinct x values in order of appearance. A column shows up here if at
// least one of its dots lies inside the outline.
QList<double> columns(const QList<QPointF>& dots) {
    QList<double> xs;
    for (const QPointF& dot : dots) {
        if (!xs.contains(dot.x())) xs.append(dot.x());
    }
    return xs;
}

}  // namespace

Q_DECLARE_METATYPE(QList<double>)

class TestGeo : public QObject {
    Q_OBJECT

private slots:
    void projection();
    void frames_data();
    void frames();
    void pressesOnTheFrame_data();
    void pressesOnTheFrame();
    void dotGridEqualsTheOutlineTest_data();
    void dotGridEqualsTheOutlineTest();
    void dotGridColumns_data();
    void dotGridColumns();
    void dotGridStartsInFromTheCorner();
};

void TestGeo::projection() {
    const GeoBox box = germanyBounds;
    // The 296 x 400 frame less a margin of 24 on each side, which leaves 248 x 352.
    const QSizeF area(296 - 48, 400 - 48);
    // Latitude grows to the north while y grows downwards, so the origin is the corner of greatest
    // latitude and least longitude.
    QCOMPARE(latLonToXY(box, box.maxLat, box.minLon, area), QPointF(0, 0));
    QCOMPARE(latLonToXY(box, box.minLat, box.maxLon, area), QPointF(area.width(), area.height()));
    // The projection is linear in both directions: the middle of the area is the plain mean of the
    // bounds.
    const LatLon centre = xyToLatLon(box, {area.width() / 2, area.height() / 2}, area);
    QCOMPARE(centre.lat, (box.minLat + box.maxLat) / 2);
    QCOMPARE(centre.lon, (box.minLon + box.maxLon) / 2);
    // Outside the box maps outside the area; nothing clamps.
    const QPointF north = latLonToXY(box, 56, 4, area);
    QVERIFY(north.x() < 0 && north.y() < 0);
    // There and back.
    const LatLon back = xyToLatLon(box, latLonToXY(box, 52.52, 13.41, area), area);
    // The way there and back rounds, so the result is compared with a tolerance of 1e-9 degrees.
    QVERIFY(std::abs(back.lat - 52.52) < 1e-9 && std::abs(back.lon - 13.41) < 1e-9);
}

void TestGeo::frames_data() {
    QTest::addColumn<QString>("state");  // empty: the Germany view
    QTest::addColumn<QSizeF>("space");
    QTest::addColumn<QRectF>("frame");
    QTest::addColumn<QSizeF>("area");
    // Berlin's box is 0.782 degrees of longitude wide and 0.39 degrees of latitude high. At its
    // middle latitude, 52.507, a degree of longitude shrinks by the cosine, about 0.609, so the
    // ratio of width to height is about 1.22.
    const double berlinRatio = 0.782 * std::cos(52.507 * M_PI / 180) / 0.39;
    const double berlinHeight = 400 / berlinRatio;  // about 327.7
    // The width is the limit here, and the spare height is split evenly: (800 - 327.7) / 2 puts
    // the frame about 236 px down. The area is 40 less in each direction, a margin of 20 per side.
    QTest::newRow("Berlin in 400 x 800")
        << QStringLiteral("Berlin") << QSizeF(400, 800)
        << QRectF(0, (800 - berlinHeight) / 2, 400, berlinHeight) << QSizeF(360, berlinHeight - 40);
    // Germany keeps the ratio 296 : 400, or 0.74. Here the height is the limit, so the frame is
    // centred across: (400 - 296) / 2 = 52.
    QTest::newRow("Germany in 400 x 400")
        << QString() << QSizeF(400, 400) << QRectF(52, 0, 296, 400) << QSizeF(248, 352);
    // Now the width is the limit: 370 / 0.74 = 500 high, with (1000 - 500) / 2 = 250 above it.
    QTest::newRow("Germany in 370 x 1000")
        << QString() << QSizeF(370, 1000) << QRectF(0, 250, 370, 500) << QSizeF(322, 452);
}

void TestGeo::frames() {
    QFETCH(QString, state);
    QFETCH(QSizeF, space);
    QFETCH(QRectF, frame);
    QFETCH(QSizeF, area);
    // The lookup result is dereferenced at once, so a row's state must be empty or a name from the
    // list.
    const MapFrame f = state.isEmpty() ? germanyMapFrame(space)
                                       : stateMapFrame(bundeslandNamed(state)->box(), space);
    QVERIFY2(std::abs(f.frame.x() - frame.x()) < 1e-9 && std::abs(f.frame.y() - frame.y()) < 1e-9,
             qPrintable(QStringLiteral("%1, %2").arg(f.frame.x()).arg(f.frame.y())));
    QVERIFY2(std::abs(f.frame.width() - frame.width()) < 1e-9 &&
                 std::abs(f.frame.height() - frame.height()) < 1e-9,
             qPrintable(QStringLiteral("%1 x %2").arg(f.frame.width()).arg(f.frame.height())));
    QVERIFY(std::abs(f.viewArea().width() - area.width()) < 1e-9);
    QVERIFY(std::abs(f.viewArea().height() - area.height()) < 1e-9);
    // The expected height above comes from a formula; this compares the frame with the worked
    // number as well.
    if (state == u"Berlin") QVERIFY(std::abs(f.frame.height() - 327.7) < 0.05);
}

void TestGeo::pressesOnTheFrame_data() {
    QTest::addColumn<QPointF>("press");
    QTest::addColumn<bool>("onMap");
    QTest::addColumn<QPointF>("point");
    // Germany's frame in 400 x 400 is 296 x 400, margin 24: the view area is [24, 272) x [24, 376).
    QTest::newRow("top-left corner of the area") << QPointF(24, 24) << true << QPointF(0, 0);
    // The result is relative to the view area, not the frame: 100 - 24 = 76 and 200 - 24 = 176.
    QTest::newRow("inside") << QPointF(100, 200) << true << QPointF(76, 176);
    QTest::newRow("left margin") << QPointF(23.9, 200) << false << QPointF();
    QTest::newRow("top margin") << QPointF(100, 23.9) << false << QPointF();
    // The range is half-open: 272 = 24 + 248 is already off the map, while 271.9 is still on it.
    QTest::newRow("right edge") << QPointF(272, 200) << false << QPointF();
    QTest::newRow("bottom edge") << QPointF(100, 376) << false << QPointF();
    QTest::newRow("just inside the right edge")
        << QPointF(271.9, 375.9) << true << QPointF(247.9, 351.9);
}

void TestGeo::pressesOnTheFrame() {
    QFETCH(QPointF, press);
    QFETCH(bool, onMap);
    const std::optional<QPointF> point = germanyMapFrame({400, 400}).viewAreaPoint(press);
    QCOMPARE(point.has_value(), onMap);
    // For a press off the map the "point" column is a filler and is not read.
    if (point) QTEST(*point, "point");
}

void TestGeo::dotGridEqualsTheOutlineTest_data() {
    QTest::addColumn<QString>("state");  // empty: Germany
    QTest::addColumn<QSizeF>("area");
    QTest::newRow("Germany 248 x 352") << QString() << QSizeF(248, 352);
    QTest::newRow("Germany 1000 x 1350") << QString() << QSizeF(1000, 1350);
    // A shape far from Germany's own ratio, with fractional sides, stretches the outline and still
    // has to give the same dots.
    QTest::newRow("Germany 333.3 x 77.7") << QString() << QSizeF(333.3, 77.7);
    for (const BundeslandInfo& s : bundeslaender())
        QTest::newRow(qPrintable(s.name)) << s.name << QSizeF(360, 287.7);
}

void TestGeo::dotGridEqualsTheOutlineTest() {
    QFETCH(QString, state);
    QFETCH(QSizeF, area);
    const DotField field =
        state.isEmpty() ? germanyDotField() : stateDotField(*bundeslandNamed(state));
    const QList<QPointF> dots = dotGrid(field, area);
    // Without this, two empty lists would compare as equal and the test would prove nothing.
    QVERIFY(!dots.isEmpty());
    QCOMPARE(dots, naiveGrid(field, area));
}

void TestGeo::dotGridColumns_data() {
    QTest::addColumn<double>("width");
    QTest::addColumn<QList<double>>("columns");
    // The first column sits at x = 4 and has to be less than the width, so a width of exactly 4
    // yields nothing. The next one, at 12, appears at 12.5 but not at 12.
    QTest::newRow("4") << 4.0 << QList<double>{};
    QTest::newRow("3") << 3.0 << QList<double>{};
    QTest::newRow("12") << 12.0 << QList<double>{4};
    QTest::newRow("12.5") << 12.5 << QList<double>{4, 12};
    QTest::newRow("0") << 0.0 << QList<double>{};
    // NaN compares false with every number, so no column is less than the width.
    QTest::newRow("NaN") << qQNaN() << QList<double>{};
}

void TestGeo::dotGridColumns() {
    QFETCH(double, width);
    QTEST(columns(dotGrid(germanyDotField(), QSizeF(width, 400))), "columns");
}

void TestGeo::dotGridStartsInFromTheCorner() {
    // At any size the dots sit on the grid that starts first px in from the top-left corner.
    const DotField bayern = stateDotField(*bundeslandNamed(u"Bayern"));
    for (const DotField& field : {germanyDotField(), bayern}) {
        for (const QSizeF area : {QSizeF(248, 352), QSizeF(700.5, 945.25)}) {
            const QList<QPointF> dots = dotGrid(field, area);
            QVERIFY(!dots.isEmpty());
            for (const QPointF& dot : dots) {
                // The remainder is exactly 0 when the offset is a whole number of pitches. A dot
                // that slipped slightly below its place would give nearly a full pitch and fail.
                QCOMPARE(std::fmod(dot.x() - field.first, field.pitch), 0.0);
                QCOMPARE(std::fmod(dot.y() - field.first, field.pitch), 0.0);
                QVERIFY(dot.x() < area.width() && dot.y() < area.height());
            }
        }
    }
}

QTEST_APPLESS_MAIN(TestGeo)
#include "test_geo.moc"
