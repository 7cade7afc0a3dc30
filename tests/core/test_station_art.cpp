/*
 * Pins the look a station gets from its id: two colours, a pattern, a tagline and an icon. The
 * named ids in the table have fixed styles, while other ids get colours and pattern computed from
 * a hash and share one tagline. The computed colours go through hslToArgb, which has its own test
 * with exact values, so a failure there explains failures in the hashed rows. The last test ties
 * the lookup to Station, whose tagline must come from the same style.
 */
#include "core/live_data.h"
#include "core/station_art.h"

#include <QTest>

using namespace olvani;

class TestStationArt : public QObject {
    Q_OBJECT
private slots:
    // For a hashed id, h mod 360 is the first hue and 48 degrees further lies the second: 42747 is
    // 118 * 360 + 267, giving 267 and 315. The pattern is h mod 5, which is 2 for 42747 as well as
    // for 7, so both rows get the grid. Colours are written as alpha, red, green, blue.
    void styles_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<quint32>("primary");
        QTest::addColumn<quint32>("secondary");
        QTest::addColumn<ArtPattern>("pattern");
        QTest::addColumn<QString>("tagline");
        QTest::newRow("pop") << "pop" << 0xFFFF6584u << 0xFFFFC371u << ArtPattern::burst
                             << "Die Charts. Ohne Werbepause.";
        QTest::newRow("rock") << "rock" << 0xFFFF4D4Du << 0xFF6C63FFu << ArtPattern::bars
                              << "Gitarren laut, Ansagen kurz.";
        QTest::newRow("schlager") << "schlager" << 0xFF22D3EEu << 0xFFA3E635u << ArtPattern::waves
                                  << "Deutsche Hits zum Mitsingen.";
        QTest::newRow("live") << "live" << 0xFF6C63FFu << 0xFFFF6584u << ArtPattern::rings
                              << "Wenn wir senden, ist es echt.";
        QTest::newRow("remix") << "remix" << 0xFF8B5CF6u << 0xFF22D3EEu << ArtPattern::grid
                               << "Bekannt, aber schneller.";
        // Hashed styles: h = 42747 for "abc", hue 267 and 315.
        QTest::newRow("hashed abc") << "abc" << 0xFF9257DBu << 0xFFBD2898u << ArtPattern::grid
                                    << "Neu im Olvani-Netz.";
        // The empty id keeps h = 7: hue 7, pattern 7 mod 5 = grid.
        QTest::newRow("empty id") << "" << hslToArgb(7, 0.65, 0.6) << hslToArgb(55, 0.65, 0.45)
                                  << ArtPattern::grid << "Neu im Olvani-Netz.";
    }
    void styles() {
        QFETCH(QString, id);
        QFETCH(quint32, primary);
        QFETCH(quint32, secondary);
        QFETCH(ArtPattern, pattern);
        QFETCH(QString, tagline);
        const StationArt art = StationArt::of(id);
        QCOMPARE(art.primary, primary);
        QCOMPARE(art.secondary, secondary);
        QCOMPARE(art.pattern, pattern);
        QCOMPARE(art.tagline, tagline);
    }

    // "Pop" must not find the entry for "pop". It gets a hashed style with the shared tagline and
    // the radio icon, and asking twice gives equal results.
    void keysAreCaseSensitive() {
        const StationArt pop = StationArt::of(u"Pop"_qs);
        QVERIFY(pop != StationArt::of(u"pop"_qs));
        QCOMPARE(pop.tagline, u"Neu im Olvani-Netz.");
        QCOMPARE(pop.icon, u"radio");
        QCOMPARE(StationArt::of(u"Pop"_qs), pop);  // pure
    }

    void hslConversion_data() {
        QTest::addColumn<double>("hue");
        QTest::addColumn<double>("s");
        QTest::addColumn<double>("l");
        QTest::addColumn<quint32>("argb");
        // Hues 0, 120 and 240 each light a single channel, so swapped channels would show at once.
        QTest::newRow("red") << 0.0 << 1.0 << 0.5 << 0xFFFF0000u;
        QTest::newRow("green") << 120.0 << 1.0 << 0.5 << 0xFF00FF00u;
        QTest::newRow("blue") << 240.0 << 1.0 << 0.5 << 0xFF0000FFu;
        // Without saturation the hue has no effect. Half of 255 is 127.5, which rounds up to 128,
        // or 0x80; cutting off would give 7F.
        QTest::newRow("grey") << 200.0 << 0.0 << 0.5 << 0xFF808080u;
        // Full lightness is white whatever the hue and saturation.
        QTest::newRow("white") << 30.0 << 0.5 << 1.0 << 0xFFFFFFFFu;
    }
    void hslConversion() {
        QFETCH(double, hue);
        QFETCH(double, s);
        QFETCH(double, l);
        QFETCH(quint32, argb);
        // The colours are compared as integers without tolerance, so a different rounding of one
        // channel fails the test.
        QCOMPARE(hslToArgb(hue, s, l), argb);
    }

    void stationTaglineFollowsStyle() {
        Station s;
        // Setting the id is enough: the tagline is looked up when asked for, not stored while
        // reading JSON.
        s.id = u"jazz"_qs;
        QCOMPARE(s.tagline(), u"Neu im Olvani-Netz.");
    }
};

QTEST_GUILESS_MAIN(TestStationArt)
#include "test_station_art.moc"
