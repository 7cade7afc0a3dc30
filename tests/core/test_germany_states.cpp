// The weather map's geography: the generated outlines, boxes and cities, and the facts the
// map relies on (which state a point belongs to, where the outlines start and reach).
#include "core/geo.h"
#include "core/germany_states.h"

#include <QTest>

#include <algorithm>
#include <cmath>

using namespace olvani;

namespace {

// Shoelace over (lon, lat): negative for a clockwise ring on a north-up map.
double signedArea(std::span<const LatLon> ring) {
    // j trails i by one point and starts at the last, so each step adds one edge. In a closed ring
    // the first step joins two equal points and adds 0. The counter-clockwise unit square (0,0),
    // (1,0), (1,1), (0,1) sums to 2 and returns 1; the clockwise one returns -1. An empty ring
    // returns 0, as the loop body does not run.
    double sum = 0;
    for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++)
        sum += ring[j].lon * ring[i].lat - ring[i].lon * ring[j].lat;
    return sum / 2;
}

// True if the value has at most this many decimals: 55.044 with 3 scales to about 55044. The
// tolerance is needed because most decimal fractions have no exact binary form, so the scaled
// value may miss the whole number slightly.
bool hasDecimals(double value, int decimals) {
    const double scaled = value * std::pow(10.0, decimals);
    return std::abs(scaled - std::round(scaled)) < 1e-6;
}

// For tests that name a state directly. The name must be one from the list: Q_ASSERT stops on an
// unknown one, but is compiled out where assertions are off.
const BundeslandInfo& state(const char* name) {
    const BundeslandInfo* s = bundeslandNamed(QString::fromUtf8(name));
    Q_ASSERT(s);
    return *s;
}

}  // namespace

// The tests build on one another: first the tables of states, outlines and cities are pinned as
// data, then pointInPolygon is run on them, and last its edge rules are checked on a plain square.
class TestGermanyStates : public QObject {
    Q_OBJECT

private slots:
    void states_data();
    void states();
    void stateOutlinesHold1046Points();
    void outlinesStartWhereTheMapExpects();
    void germanyOutline();
    void cities();
    void cityExamples();
    void citiesAgainstTheirState();
    void pointInPolygonOnTheMap_data();
    void pointInPolygonOnTheMap();
    void pointInPolygonTieBreaks_data();
    void pointInPolygonTieBreaks();
};

void TestGermanyStates::states_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("points");
    QTest::addColumn<double>("minLat");
    QTest::addColumn<double>("maxLat");
    QTest::addColumn<double>("minLon");
    QTest::addColumn<double>("maxLon");
    // The name stays a char pointer because it becomes the row's tag, which newRow takes in that
    // form.
    struct Row {
        const char* name;
        int points;
        double minLat, maxLat, minLon, maxLon;
    };
    // The rows stand in the order of bundeslaender(), since each is matched by index. The point
    // count includes the closing point that repeats the first.
    const Row rows[] = {
        {"Schleswig-Holstein", 86, 53.236, 55.178, 8.052, 11.356},
        {"Hamburg", 21, 53.378, 53.768, 9.675, 10.38},
        {"Mecklenburg-Vorpommern", 84, 52.998, 54.594, 10.291, 14.722},
        {"Niedersachsen", 84, 51.094, 54.099, 6.291, 11.995},
        {"Bremen", 18, 52.998, 53.246, 8.447, 9.033},
        {"Brandenburg", 87, 51.186, 53.732, 10.996, 15.018},
        {"Berlin", 26, 52.312, 52.702, 13.04, 13.822},
        {"Nordrhein-Westfalen", 71, 50.146, 52.701, 5.584, 9.754},
        {"Sachsen-Anhalt", 79, 50.778, 53.198, 10.359, 13.409},
        {"Thüringen", 80, 50.084, 51.761, 9.65, 12.889},
        {"Sachsen", 69, 50.061, 51.792, 11.626, 15.291},
        {"Hessen", 71, 49.224, 51.837, 7.589, 10.433},
        {"Rheinland-Pfalz", 73, 48.811, 51.101, 5.905, 8.702},
        {"Saarland", 32, 49.071, 49.685, 6.271, 7.494},
        {"Baden-Württemberg", 76, 47.357, 49.966, 7.287, 10.743},
        {"Bayern", 89, 47.007, 50.817, 8.608, 14.223},
    };
    // Checked before rows are made, so that each index is valid for the at() call in states(), and
    // a state without a row here does not go unnoticed.
    QCOMPARE(bundeslaender().size(), qsizetype(std::size(rows)));
    int index = 0;
    for (const Row& r : rows) {
        QTest::newRow(r.name) << index++ << r.points << r.minLat << r.maxLat << r.minLon
                              << r.maxLon;
    }
}

void TestGermanyStates::states() {
    QFETCH(int, index);
    QFETCH(int, points);
    const BundeslandInfo& s = bundeslaender().at(index);
    // The expected name is the row's tag. It is decoded as UTF-8 because names such as Thüringen
    // are not plain ASCII.
    QCOMPARE(s.name, QString::fromUtf8(QTest::currentDataTag()));
    QCOMPARE(s.polygon.size(), points);
    // The outline has to be closed: the checks below leave out the last point on the strength of
    // this.
    QCOMPARE(s.polygon.first(), s.polygon.last());
    QTEST(s.minLat, "minLat");
    QTEST(s.maxLat, "maxLat");
    QTEST(s.minLon, "minLon");
    QTEST(s.maxLon, "maxLon");

    // Each extreme starts at the far end of its range, so the first point of the outline replaces
    // all four.
    double south = 90, north = -90, west = 180, east = -180;
    for (const LatLon& p : s.polygon) {
        QVERIFY2(hasDecimals(p.lat, 3) && hasDecimals(p.lon, 3),
                 qPrintable(QStringLiteral("%1, %2").arg(p.lat).arg(p.lon)));
        south = std::min(south, p.lat);
        north = std::max(north, p.lat);
        west = std::min(west, p.lon);
        east = std::max(east, p.lon);
    }
    // No point repeats but the closing one: a single ring.
    QList<QPair<double, double>> distinct;
    // Stops one short of the end to leave out the closing point, which would otherwise count as a
    // repeat.
    for (qsizetype i = 0; i + 1 < s.polygon.size(); ++i)
        distinct.append({s.polygon[i].lat, s.polygon[i].lon});
    // Sorting brings equal points next to each other, the one place adjacent_find looks.
    std::sort(distinct.begin(), distinct.end());
    QVERIFY(std::adjacent_find(distinct.begin(), distinct.end()) == distinct.end());
    // The box encloses the outline with a margin of about 8 % of its extent on each side.
    const double height = north - south;
    const double width = east - west;
    // The margins are south, north, west and east, each relative to the outline's own extent.
    // Berlin's box is 0.39 degrees high; with 8 % on both sides the outline would be 0.39 / 1.16,
    // about 0.336, and each margin about 0.027.
    for (const double margin : {(south - s.minLat) / height, (s.maxLat - north) / height,
                                (west - s.minLon) / width, (s.maxLon - east) / width}) {
        // The range allows for rounding of the box. Its lower end also proves that the outline
        // lies strictly inside the box on all sides.
        QVERIFY2(margin > 0.04 && margin < 0.12, qPrintable(QString::number(margin)));
    }
}

void TestGermanyStates::stateOutlinesHold1046Points() {
    qsizetype points = 0;
    // The sum of the point counts in states_data, so it includes the closing point of each of the
    // 16 rings. A change to an outline has to be made in both places.
    for (const BundeslandInfo& s : bundeslaender()) points += s.polygon.size();
    QCOMPARE(points, 1046);
}

void TestGermanyStates::outlinesStartWhereTheMapExpects() {
    // The parentheses around the braced value are needed: the preprocessor would otherwise split
    // the macro argument at the comma inside the braces.
    QCOMPARE(state("Schleswig-Holstein").polygon.first(), (LatLon{55.044, 8.407}));
    QCOMPARE(state("Hamburg").polygon.first(), (LatLon{53.718, 10.072}));
    // A negative area means that the ring runs clockwise; the failing state's name is printed.
    for (const BundeslandInfo& s : bundeslaender())
        QVERIFY2(signedArea(s.polygon) < 0, qPrintable(s.name));
}

void TestGermanyStates::germanyOutline() {
    // The namespace is spelled out because the plain name would find this test method itself.
    const std::span<const LatLon> outline = olvani::germanyOutline();
    // The first point counts twice, once at the start and once as the closing point, so 128 remain
    // without it.
    QCOMPARE(outline.size(), 129u);
    QCOMPARE(outline.front(), (LatLon{55.04, 8.41}));
    QCOMPARE(outline.back(), outline.front());
    QVERIFY(signedArea(outline) < 0);  // clockwise
    for (const LatLon& p : outline) QVERIFY(hasDecimals(p.lat, 2) && hasDecimals(p.lon, 2));

    const auto byLat = [](const LatLon& a, const LatLon& b) { return a.lat < b.lat; };
    const auto byLon = [](const LatLon& a, const LatLon& b) { return a.lon < b.lon; };
    // If the start were an extreme, leaving it in twice would make the counts below come out as 2.
    const auto body = outline.first(128);  // without the repeated start
    QCOMPARE(*std::min_element(body.begin(), body.end(), byLat), (LatLon{47.27, 10.17}));
    QCOMPARE(*std::min_element(body.begin(), body.end(), byLon), (LatLon{51.04, 5.87}));
    QCOMPARE(*std::max_element(body.begin(), body.end(), byLon), (LatLon{51.31, 15.03}));
    // Each extreme is reached once.
    QCOMPARE(std::count_if(body.begin(), body.end(), [](auto p) { return p.lat == 47.27; }), 1);
    QCOMPARE(std::count_if(body.begin(), body.end(), [](auto p) { return p.lon == 5.87; }), 1);
    QCOMPARE(std::count_if(body.begin(), body.end(), [](auto p) { return p.lon == 15.03; }), 1);

    // The bounds are not the extremes of the outline above. The southernmost point, 47.27, even
    // lies a trace south of minLat, 47.2701, so it projects just past the lower edge of the area.
    QCOMPARE(germanyBounds.minLat, 47.2701);
    QCOMPARE(germanyBounds.maxLat, 55.0586);
    QCOMPARE(germanyBounds.minLon, 5.8663);
    QCOMPARE(germanyBounds.maxLon, 15.0419);
}

void TestGermanyStates::cities() {
    // Exact names in order: the state screen sends them to the weather API as they stand.
    const QStringList expected =
        QString::fromUtf8(
            "Kiel|Lübeck|Flensburg|Neumünster|Norderstedt|Husum|"
            "Hamburg|Harburg|Bergedorf|Wandsbek|"
            "Rostock|Schwerin|Neubrandenburg|Stralsund|Greifswald|Zingst|"
            "Hannover|Braunschweig|Oldenburg|Osnabrück|Wolfsburg|Göttingen|Wilhelmshaven|"
            "Bremen|Bremerhaven|"
            "Potsdam|Cottbus|Brandenburg an der Havel|Frankfurt (Oder)|Oranienburg|"
            "Berlin|Spandau|Köpenick|"
            "Köln|Düsseldorf|Dortmund|Essen|Bonn|Duisburg|Bochum|Bielefeld|Münster|Aachen|"
            "Magdeburg|Halle|Dessau|"
            "Erfurt|Jena|Gera|Weimar|Suhl|"
            "Dresden|Leipzig|Chemnitz|Zwickau|Görlitz|"
            "Frankfurt|Wiesbaden|Kassel|Darmstadt|Offenbach|Gießen|"
            "Mainz|Ludwigshafen|Koblenz|Trier|Kaiserslautern|"
            "Saarbrücken|Neunkirchen|Homburg|Völklingen|"
            "Stuttgart|Freiburg|Karlsruhe|Mannheim|Heidelberg|Ulm|Heilbronn|"
            "München|Nürnberg|Oberstdorf|Augsburg|Würzburg|Regensburg|Ingolstadt|Bayreuth|"
            "Bamberg|Passau")
            .split(u'|');
    // Checks the literal itself: a lost separator between two of its pieces would join two cities
    // into one name.
    QCOMPARE(expected.size(), 88);
    // Together with the contains() check in the loop, this shows that the keys are exactly the
    // names of the states, with no stray entry.
    QCOMPARE(stateCities().size(), 16);
    QStringList names;
    // Cities are looked up by state name, so the order across states comes from bundeslaender(),
    // and the order within a state from its own list.
    for (const BundeslandInfo& s : bundeslaender()) {
        QVERIFY2(stateCities().contains(s.name), qPrintable(s.name));
        for (const StateCity& city : stateCities().value(s.name)) {
            names.append(city.name);
            QVERIFY(hasDecimals(city.lat, 2) && hasDecimals(city.lon, 2));
        }
    }
    QCOMPARE(names, expected);
}

void TestGermanyStates::cityExamples() {
    // Looks a city up within its state, so that equal names stay apart: Bremen is both a state and
    // a city.
    const auto find = [](const char* stateName, const char* cityName) {
        for (const StateCity& city : stateCities().value(QString::fromUtf8(stateName))) {
            if (city.name == QString::fromUtf8(cityName)) return LatLon{city.lat, city.lon};
        }
        // Reached when no city matches. The default value equals none of the points expected
        // below, so a missing city shows up as a failed comparison.
        return LatLon{};
    };
    QCOMPARE(find("Schleswig-Holstein", "Kiel"), (LatLon{54.32, 10.14}));
    QCOMPARE(find("Bayern", "München"), (LatLon{48.14, 11.58}));
    QCOMPARE(find("Bayern", "Oberstdorf"), (LatLon{47.41, 10.28}));
    QCOMPARE(find("Bremen", "Bremerhaven"), (LatLon{53.54, 8.58}));
    QCOMPARE(find("Berlin", "Berlin"), (LatLon{52.52, 13.41}));
    QCOMPARE(find("Bremen", "Bremen"), (LatLon{53.08, 8.80}));
}

void TestGermanyStates::citiesAgainstTheirState() {
    // Every city lies in its state's box but Bremerhaven, north of the city of Bremen; and
    // inside its state's outline but Bremerhaven and Kiel, whose centre lies on the Förde.
    for (const BundeslandInfo& s : bundeslaender()) {
        for (const StateCity& city : stateCities().value(s.name)) {
            const bool bremerhaven = city.name == u"Bremerhaven";
            // The edges of the box count as inside.
            const bool inBox = city.lat >= s.minLat && city.lat <= s.maxLat &&
                               city.lon >= s.minLon && city.lon <= s.maxLon;
            // The two flags must differ: a city is in the box, or it is Bremerhaven. This also
            // fails if Bremerhaven ever falls inside the box, so the exception cannot go stale.
            QVERIFY2(inBox != bremerhaven, qPrintable(city.name));
            // Kiel is in its box but not in its outline, so it is an exception to the second check
            // alone.
            const bool outside = bremerhaven || city.name == u"Kiel";
            QVERIFY2(pointInPolygon(s.polygon, city.lat, city.lon) != outside,
                     qPrintable(city.name));
        }
    }
    // The reason for the exception in numbers: Bremen's box ends at latitude 53.246, well south of
    // Bremerhaven's 53.54.
    QVERIFY(53.54 > state("Bremen").maxLat);
}

void TestGermanyStates::pointInPolygonOnTheMap_data() {
    QTest::addColumn<QString>("state");
    QTest::addColumn<double>("lat");
    QTest::addColumn<double>("lon");
    QTest::addColumn<bool>("inside");
    // Shortens the rows and decodes the state name as UTF-8, which Baden-Württemberg needs to be
    // found.
    const auto row = [](const char* tag, const char* s, double lat, double lon, bool in) {
        QTest::newRow(tag) << QString::fromUtf8(s) << lat << lon << in;
    };
    // Outlines have no holes: the enclosing state contains the city state too.
    row("Berlin centre in Berlin", "Berlin", 52.52, 13.41, true);
    // The same point is inside two outlines, so a hit in one state does not rule out another.
    row("Berlin centre in Brandenburg", "Brandenburg", 52.52, 13.41, true);
    row("Bremen centre in Bremen", "Bremen", 53.08, 8.80, true);
    row("Bremen centre in Niedersachsen", "Niedersachsen", 53.08, 8.80, true);
    // Potsdam lies within Berlin's box, 52.312 to 52.702 by 13.04 to 13.822, so a test of the box
    // alone would wrongly accept it. The outline has to decide.
    row("Potsdam not in Berlin", "Berlin", 52.39, 13.06, false);
    row("München not in Baden-Württemberg", "Baden-Württemberg", 48.14, 11.58, false);
    // The longitude is within the range of Niedersachsen, but latitude 54.2 is north of its
    // highest value, 54.099.
    row("North Sea not in Niedersachsen", "Niedersachsen", 54.2, 7.0, false);
}

void TestGermanyStates::pointInPolygonOnTheMap() {
    QFETCH(QString, state);
    QFETCH(double, lat);
    QFETCH(double, lon);
    const BundeslandInfo* s = bundeslandNamed(state);
    // An unknown name fails here, before the pointer is used in the next line.
    QVERIFY(s);
    QTEST(pointInPolygon(s->polygon, lat, lon), "inside");
}

void TestGermanyStates::pointInPolygonTieBreaks_data() {
    QTest::addColumn<double>("lat");
    QTest::addColumn<double>("lon");
    QTest::addColumn<bool>("inside");
    QTest::newRow("centre") << 0.5 << 0.5 << true;
    // A point on the south or west side counts as inside, one on the north or east side as
    // outside. Two such squares sharing a side would therefore claim a point on it once, neither
    // twice nor not at all.
    QTest::newRow("south side") << 0.0 << 0.5 << true;
    QTest::newRow("west side") << 0.5 << 0.0 << true;
    QTest::newRow("north side") << 1.0 << 0.5 << false;
    QTest::newRow("east side") << 0.5 << 1.0 << false;
    QTest::newRow("outside") << 0.5 << 1.5 << false;
    // Comparisons with NaN are false, so a missing coordinate has to end as outside and not as a
    // chance hit.
    QTest::newRow("NaN lat") << qQNaN() << 0.5 << false;
    QTest::newRow("NaN lon") << 0.5 << qQNaN() << false;
}

void TestGermanyStates::pointInPolygonTieBreaks() {
    // The unit square, closed, points [lat, lon].
    const QList<LatLon> square{{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}};
    QFETCH(double, lat);
    QFETCH(double, lon);
    QTEST(pointInPolygon(square, lat, lon), "inside");
    // An empty outline contains no point. The call has to cope with having no last point to start
    // from.
    QVERIFY(!pointInPolygon({}, 0.5, 0.5));
}

QTEST_APPLESS_MAIN(TestGermanyStates)
#include "test_germany_states.moc"
