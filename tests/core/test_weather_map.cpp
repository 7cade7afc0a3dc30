// What presses on the two weather maps do, and where a city's tooltip goes.
#include "core/germany_states.h"
#include "core/weather_map.h"

#include <QTest>

#include <cmath>

using namespace olvani;

namespace {

// Germany's view area in a 400 x 540 frame (margin 24).
const QSizeF germanyArea(352, 492);

CityWeather city(const char* name, double lat, double lon, std::optional<int> temp = 10) {
    CityWeather c;
    c.name = QString::fromUtf8(name);
    c.lat = lat;
    c.lon = lon;
    c.temp = temp;
    return c;
}

QPointF onGermany(double lat, double lon) {
    return latLonToXY(germanyBounds, lat, lon, germanyArea);
}

qsizetype stateIndex(const char* name) {
    return bundeslandNamed(QString::fromUtf8(name)) - bundeslaender().constData();
}

}  // namespace

class TestWeatherMap : public QObject {
    Q_OBJECT

private slots:
    void germanyTapNearCity_data();
    void germanyTapNearCity();
    void germanyTapFirstOfEqualsWins();
    void germanyTapOpensTheStateUnderThePoint_data();
    void germanyTapOpensTheStateUnderThePoint();
    void stateTap_data();
    void stateTap();
    void germanyTooltip_data();
    void germanyTooltip();
    void stateTooltip_data();
    void stateTooltip();
};

void TestWeatherMap::germanyTapNearCity_data() {
    QTest::addColumn<double>("distance");
    QTest::addColumn<bool>("temp");
    QTest::addColumn<int>("action");
    QTest::newRow("on the dot") << 0.0 << true << int(GermanyMapTap::Action::selectCity);
    QTest::newRow("27.9 px") << 27.9 << true << int(GermanyMapTap::Action::selectCity);
    // 28 px away the city is not taken: the press falls through to the state test.
    QTest::newRow("28 px") << 28.0 << true << int(GermanyMapTap::Action::openState);
    QTest::newRow("no temperature") << 0.0 << false << int(GermanyMapTap::Action::openState);
}

void TestWeatherMap::germanyTapNearCity() {
    QFETCH(double, distance);
    QFETCH(bool, temp);
    QFETCH(int, action);
    // Kassel, well inside Hessen; the press lies straight south of it.
    const QList<CityWeather> cities{city("Wasserkuppe", 47.5, 7.0, std::nullopt),
                                    city("Kassel", 51.31, 9.48, temp ? 12 : std::optional<int>())};
    const QPointF press = onGermany(51.31, 9.48) + QPointF(0, distance);
    const GermanyMapTap tap = germanyMapTap(cities, germanyArea, press);
    QCOMPARE(int(tap.action), action);
    QCOMPARE(tap.index,
             action == int(GermanyMapTap::Action::selectCity) ? 1 : stateIndex("Hessen"));
}

void TestWeatherMap::germanyTapFirstOfEqualsWins() {
    const QPointF centre = onGermany(50.11, 8.68);
    // Two cities at the same distance on either side, then a nearer one without weather.
    QList<CityWeather> cities{city("A", 50.11, 8.68), city("B", 50.11, 8.68),
                              city("C", 50.11, 8.68, std::nullopt)};
    QCOMPARE(germanyMapTap(cities, germanyArea, centre + QPointF(5, 0)).index, 0);
    // A nearer city later in the list wins.
    cities.append(city("D", 50.11, 8.70));
    const QPointF d = onGermany(50.11, 8.70);
    QCOMPARE(germanyMapTap(cities, germanyArea, d).index, 3);
}

void TestWeatherMap::germanyTapOpensTheStateUnderThePoint_data() {
    QTest::addColumn<double>("lat");
    QTest::addColumn<double>("lon");
    QTest::addColumn<QString>("state");  // empty: clears the selection
    // Berlin and Bremen are tested before the states whose outlines enclose them.
    QTest::newRow("Berlin") << 52.52 << 13.41 << QStringLiteral("Berlin");
    QTest::newRow("Bremen") << 53.08 << 8.80 << QStringLiteral("Bremen");
    QTest::newRow("Potsdam") << 52.39 << 13.06 << QStringLiteral("Brandenburg");
    QTest::newRow("Oldenburg") << 53.14 << 8.21 << QStringLiteral("Niedersachsen");
    QTest::newRow("Hamburg") << 53.55 << 9.99 << QStringLiteral("Hamburg");
    QTest::newRow("München") << 48.14 << 11.58 << QString::fromUtf8("Bayern");
    QTest::newRow("North Sea") << 54.6 << 6.5 << QString();
    QTest::newRow("Czechia") << 49.5 << 14.5 << QString();
}

void TestWeatherMap::germanyTapOpensTheStateUnderThePoint() {
    QFETCH(double, lat);
    QFETCH(double, lon);
    QFETCH(QString, state);
    const GermanyMapTap tap = germanyMapTap({}, germanyArea, onGermany(lat, lon));
    if (state.isEmpty()) {
        QCOMPARE(int(tap.action), int(GermanyMapTap::Action::clearSelection));
        return;
    }
    QCOMPARE(int(tap.action), int(GermanyMapTap::Action::openState));
    QCOMPARE(bundeslaender().at(tap.index).name, state);
}

void TestWeatherMap::stateTap_data() {
    QTest::addColumn<double>("distance");
    QTest::addColumn<int>("selected");
    QTest::newRow("on the dot") << 0.0 << 1;
    QTest::newRow("29 px") << 29.0 << 1;
    QTest::newRow("30 px") << 30.0 << -1;
    QTest::newRow("far away") << 300.0 << -1;
}

void TestWeatherMap::stateTap() {
    QFETCH(double, distance);
    const BundeslandInfo& brandenburg = *bundeslandNamed(u"Brandenburg");
    const QSizeF area(360, 400);
    const QList<CityWeather> cities{city("Potsdam", 52.39, 13.06, std::nullopt),
                                    city("Cottbus", 51.76, 14.33)};
    const QPointF cottbus = latLonToXY(brandenburg.box(), 51.76, 14.33, area);
    QTEST(int(stateMapTap(cities, brandenburg.box(), area, cottbus - QPointF(distance, 0))),
          "selected");
}

void TestWeatherMap::germanyTooltip_data() {
    // View area 352 x 492: the frame is 400 x 540; the box is 160 wide.
    QTest::addColumn<QPointF>("city");
    QTest::addColumn<QPointF>("topLeft");
    QTest::newRow("middle: above, centred") << QPointF(176, 300) << QPointF(120, 324 - 140);
    QTest::newRow("far north: below the dot") << QPointF(176, 100) << QPointF(120, 124 + 18);
    QTest::newRow("just room above") << QPointF(176, 140) << QPointF(120, 24);
    QTest::newRow("far west: 24 px in") << QPointF(10, 300) << QPointF(24, 184);
    QTest::newRow("west, just fits") << QPointF(80, 300) << QPointF(24, 184);
    QTest::newRow("far east: 24 px from the right") << QPointF(340, 300) << QPointF(216, 184);
    // Within the right margin but not past the frame's edge, the box stays centred.
    QTest::newRow("east, inside the frame") << QPointF(290, 300) << QPointF(234, 184);
}

void TestWeatherMap::germanyTooltip() {
    QFETCH(QPointF, city);
    QTEST(germanyTooltipTopLeft(city, germanyArea), "topLeft");
}

void TestWeatherMap::stateTooltip_data() {
    // View area 360 x 287.7 (Berlin in 400 x 800): the box is 150 wide, margin 20.
    QTest::addColumn<QPointF>("city");
    QTest::addColumn<QPointF>("topLeft");
    QTest::newRow("middle: above, centred") << QPointF(180, 150) << QPointF(125, 170 - 54);
    QTest::newRow("near the top: below") << QPointF(180, 30) << QPointF(125, 50 + 18);
    QTest::newRow("just room above") << QPointF(180, 54) << QPointF(125, 20);
    QTest::newRow("near the left: 20 px in") << QPointF(5, 150) << QPointF(20, 116);
    QTest::newRow("near the right: 20 px from it") << QPointF(355, 150) << QPointF(230, 116);
}

void TestWeatherMap::stateTooltip() {
    QFETCH(QPointF, city);
    QTEST(stateTooltipTopLeft(city, QSizeF(360, 287.7)), "topLeft");
    // Too narrow for the box: it starts at the margin.
    QCOMPARE(stateTooltipTopLeft({50, 150}, {100, 287.7}).x(), 20.0);
}

QTEST_APPLESS_MAIN(TestWeatherMap)
#include "test_weather_map.moc"
