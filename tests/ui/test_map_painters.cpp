// The weather maps' painters: dot grids computed once per size off the GUI thread and
// only drawn from the cache afterwards; the state borders.
#include "core/germany_states.h"
#include "ui/weather/map_painters.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QImage>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

// Checks the painters against the plain functions beneath them: dotGrid(), latLonToXY() and
// DotGridCache::compute(). Setting a size or a state requests a grid, which is there at once if
// cached and otherwise arrives through the event loop, so tests wait for it before reading its
// dots. The cache is shared by the whole process, which is why its computations are counted from a
// starting value. Painting mostly goes straight into an image; the last test uses a real window.
Q_IMPORT_QML_PLUGIN(OlvaniFMPlugin)

using namespace olvani;

namespace {

// Calls paint() directly, without window or scene graph, so one image pixel equals one item unit.
// Fractional sizes are rounded: 360 x 287.7 becomes 360 x 288.
QImage paintItem(PaintedItem& item) {
    QImage image(item.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    item.paint(&painter);
    return image;
}

// Counts pixels with any opacity at all, faint antialiased edges included.
int litPixels(const QImage& image) {
    int lit = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) lit += qAlpha(image.pixel(x, y)) > 0;
    }
    return lit;
}

// Keeps the event loop running, without which a grid computed on another thread could not be
// delivered. It returns at once if a grid is present, so after a change the painter must not still
// offer the previous one. Gives false after 5 seconds.
bool waitForGrid(DotFieldPainter& painter) {
    return QTest::qWaitFor([&] { return painter.grid() != nullptr; }, 5000);
}

}  // namespace

class TestMapPainters : public QObject {
    Q_OBJECT

private slots:
    void germanyGridIsComputedOncePerSize();
    void stateGridFollowsTheState();
    void gridImageShowsTheDots_data();
    void gridImageShowsTheDots();
    void bordersAreSixteenClosedOutlines();
    void paintersInAWindow();
};

void TestMapPainters::germanyGridIsComputedOncePerSize() {
    DotGridCache& cache = DotGridCache::instance();
    // Other tests may already have filled the shared cache, so only the difference from this value
    // counts.
    const int before = cache.computations();
    DottedGermanyPainter painter;
    // Connected before the size is set, so that the first signal cannot be missed.
    QSignalSpy arrived(&painter, &DotFieldPainter::gridChanged);
    painter.setSize({352, 492});
    QVERIFY(waitForGrid(painter));
    QCOMPARE(cache.computations(), before + 1);
    QCOMPARE(arrived.size(), 1);
    QCOMPARE(painter.grid()->dots, dotGrid(germanyDotField(), {352, 492}));

    // Painting draws the cached dots and computes nothing.
    const QImage first = paintItem(painter);
    const QImage second = paintItem(painter);
    QCOMPARE(cache.computations(), before + 1);
    QCOMPARE(first, second);
    // Dots are in item coordinates, which are also the image's pixels here, so a dot's centre can
    // be looked up directly.
    const QPointF dot = painter.grid()->dots.at(painter.grid()->dots.size() / 2);
    QVERIFY(qAlpha(first.pixel(dot.toPoint())) > 0);
    // 16 % of 255 is about 41, under the limit of 51; dots painted twice over each other or in
    // full white would exceed it.
    QVERIFY(qAlpha(first.pixel(dot.toPoint())) < 0.2 * 255);  // white at 16 %
    // The corner lies outside the country and must stay transparent.
    QCOMPARE(qAlpha(first.pixel(0, 0)), 0);

    // A new size is a new grid, computed once.
    painter.setSize({248, 352});
    QVERIFY(waitForGrid(painter));
    QCOMPARE(cache.computations(), before + 2);
    QCOMPARE(painter.grid()->dots, dotGrid(germanyDotField(), {248, 352}));
    QVERIFY(litPixels(paintItem(painter)) > 0);

    // Back to a size already computed, and a second painter of that size: from the cache.
    painter.setSize({352, 492});
    // Deliberately no wait: a cached grid has to be there as soon as setSize() returns.
    QVERIFY(painter.grid());
    DottedGermanyPainter other;
    other.setSize({352, 492});
    QVERIFY(other.grid());
    QCOMPARE(cache.computations(), before + 2);
    QCOMPARE(paintItem(other), first);
}

void TestMapPainters::stateGridFollowsTheState() {
    StateDottedPainter painter;
    // The size alone is not enough to request a grid here; the state is still empty.
    painter.setSize({360, 287.7});
    QVERIFY(!painter.grid());  // no state yet: nothing to draw
    QCOMPARE(litPixels(paintItem(painter)), 0);

    painter.setBundesland(QStringLiteral("Berlin"));
    QVERIFY(waitForGrid(painter));
    const QList<QPointF> berlin = painter.grid()->dots;
    // The expected dots are computed directly for the same field and size, independent of painter
    // and cache.
    QCOMPARE(berlin, dotGrid(stateDotField(*bundeslandNamed(u"Berlin")), {360, 287.7}));

    painter.setBundesland(QStringLiteral("Bremen"));
    QVERIFY(waitForGrid(painter));
    // Fails if the painter kept Berlin's dots after the state changed.
    QVERIFY(painter.grid()->dots != berlin);
    QCOMPARE(painter.grid()->key.field, u"Bremen");
}

void TestMapPainters::gridImageShowsTheDots_data() {
    // Device pixel ratios. The fractional ones put dots between physical pixels: at 1.25, x = 10.5
    // lands on 13.125.
    QTest::addColumn<qreal>("ratio");
    QTest::newRow("1") << qreal(1);
    QTest::newRow("1.25") << qreal(1.25);
    QTest::newRow("2") << qreal(2);
    QTest::newRow("1.5") << qreal(1.5);
}

void TestMapPainters::gridImageShowsTheDots() {
    // The grid's image matches every dot drawn on its own with an antialiased circle.
    QFETCH(qreal, ratio);
    // A fractional width does not give whole pixels either: 200.5 at ratio 1.25 is 250.625. The
    // expected image therefore takes its size from the grid's image.
    const QSizeF area(200.5, 170);
    const DotField field = stateDotField(*bundeslandNamed(u"Hessen"));
    // Computed on this thread without the cache. Opaque white makes each pixel's alpha the share
    // of it that a dot covers.
    const DotGrid grid =
        DotGridCache::compute({QStringLiteral("Hessen"), area, ratio}, field, Qt::white);
    QCOMPARE(grid.image.devicePixelRatio(), ratio);
    QImage expected(grid.image.size(), QImage::Format_ARGB32_Premultiplied);
    // Set before the painter is created, so that dots and radius can be given in logical units, as
    // in the grid.
    expected.setDevicePixelRatio(ratio);
    expected.fill(Qt::transparent);
    QPainter painter(&expected);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    for (const QPointF& dot : grid.dots) painter.drawEllipse(dot, field.radius, field.radius);
    painter.end();
    int worst = 0;
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            worst = std::max(
                worst, std::abs(qAlpha(expected.pixel(x, y)) - qAlpha(grid.image.pixel(x, y))));
        }
    }
    // The two ways of drawing may round edges differently; 40 of 255 allows about 16 % of a
    // pixel's coverage, while a missing or displaced dot differs by more.
    QVERIFY2(worst <= 40, qPrintable(QString::number(worst)));
    // Two empty images would match as well, but with no dots this reads 0 > 0 and fails.
    QVERIFY(litPixels(grid.image) > grid.dots.size());
}

void TestMapPainters::bordersAreSixteenClosedOutlines() {
    const QSizeF area(352, 492);
    const QList<QPolygonF> borders = StateBordersPainter::borders(bundeslaender(), area);
    QCOMPARE(borders.size(), 16);
    // Closed means that the last point equals the first, so drawing the outline leaves no gap.
    for (const QPolygonF& outline : borders) QVERIFY(outline.isClosed());
    // Berlin's outline, projected over Germany.
    const BundeslandInfo& berlin = *bundeslandNamed(u"Berlin");
    // The borders keep the order of the states, and this relies on Berlin being at index 6 of that
    // list.
    QCOMPARE(borders.at(6).first(),
             latLonToXY(germanyBounds, berlin.polygon[0].lat, berlin.polygon[0].lon, area));

    // A state without an outline is left out.
    QList<BundeslandInfo> states = bundeslaender();
    // Changes only this copy of the list. One of 16 outlines is now empty, which leaves 15.
    states[2].polygon.clear();
    QCOMPARE(StateBordersPainter::borders(states, area).size(), 15);

    StateBordersPainter painter;
    painter.setSize(area);
    const QImage image = paintItem(painter);
    // The outline's first point is rounded to a whole pixel and the line may be thin, so the 3 x 3
    // pixels around it are searched instead of one.
    const QPoint corner = borders.at(6).first().toPoint();
    int near = 0;
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) near += qAlpha(image.pixel(corner + QPoint(dx, dy))) > 0;
    }
    QVERIFY(near > 0);
    QCOMPARE(qAlpha(image.pixel(5, 5)), 0);
}

void TestMapPainters::paintersInAWindow() {
    // The three painters as the map screens place them, in a window of their own.
    QQmlEngine engine;
    // The plugin's QML module lies in the resources; this path lets the engine find it by its
    // import name.
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQuick
        import de.olvani.OlvaniFM
        Rectangle {
            color: "black"
            width: 700; height: 400
            DottedGermanyPainter { objectName: "germany"; x: 24; y: 24; width: 248; height: 352 }
            StateBordersPainter { x: 24; y: 24; width: 248; height: 352 }
            StateDottedPainter {
                objectName: "berlin"; bundesland: "Berlin"
                x: 320; y: 20; width: 360; height: 287.7
            }
        })",
                      QUrl(QStringLiteral("qrc:/test/Maps.qml")));
    std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    auto* root = qobject_cast<QQuickItem*>(object.get());
    QQuickWindow window;
    window.resize(700, 400);
    // Sets only the visual parent. The unique_ptr still owns the root, and the window, declared
    // later, is destroyed first.
    root->setParentItem(window.contentItem());
    window.show();
    auto* germany = root->findChild<DottedGermanyPainter*>(QStringLiteral("germany"));
    auto* berlin = root->findChild<StateDottedPainter*>(QStringLiteral("berlin"));
    QVERIFY(germany && berlin);
    QVERIFY(waitForGrid(*germany));
    QVERIFY(waitForGrid(*berlin));
    // The grid must be computed for the pixel ratio of the window it is shown in.
    QCOMPARE(germany->grid()->key.devicePixelRatio, window.effectiveDevicePixelRatio());

    // A Berlin dot shows on screen, where the grid put it.
    const QPointF dot = berlin->grid()->dots.at(berlin->grid()->dots.size() / 2);
    // The offset is the painter's position in the window. The background is black, so any red
    // comes from a dot; grabbing is repeated because the repaint may follow the grid's arrival.
    QTRY_VERIFY(qRed(window.grabWindow().pixel((dot + QPointF(320, 20)).toPoint())) > 0);
}

QTEST_MAIN(TestMapPainters)
#include "test_map_painters.moc"
