// The tuner scale: station frequencies, the start entry, locking, snapping,
// the fling threshold, the entries built from the live data, the ghost's
// Morse loop and the page transition.
#include "core/morse.h"
#include "core/tuner.h"

#include <QTest>

#include <cmath>

using namespace olvani;

namespace {

// The id doubles as the name, so a test can predict upper-cased texts such as "S1" from the id
// alone. The remaining fields keep their defaults until a test sets them.
TunerStation entry(const QString& id, bool available = true) {
    TunerStation s;
    s.id = id;
    s.name = id;
    s.available = available;
    return s;
}

// Ids follow the position, s0 to s(n-1), which lets a test name the expected station by its index.
// All entries start out available; 0 gives an empty list.
QList<TunerStation> entries(int n) {
    QList<TunerStation> out;
    for (int i = 0; i < n; ++i) out.append(entry(QStringLiteral("s%1").arg(i)));
    return out;
}

// Drops the ids so that order and values can be compared as one list; frequencies() checks the ids
// separately.
QList<double> freqs(const QList<StationFreq>& freqOf) {
    QList<double> out;
    for (const StationFreq& f : freqOf) out.append(f.freq);
    return out;
}

}  // namespace

// Qt Test calls a slot once per row of the table filled by the slot with the same name plus
// "_data". Column names are matched as text at run time and the fetched type must equal the
// column's type, so rename or retype a column together with its QFETCH and QTEST uses.
class TestTuner : public QObject {
    Q_OBJECT
private slots:
    // The stations spread evenly from 88.6 to 104.4, rounded to tenths. For 4 stations the step is
    // 15.8 / 3 = 5.267, giving 93.867 and 99.133, hence 93.9 and 99.1. A single station sits in
    // the middle, (88.6 + 104.4) / 2 = 96.5.
    void frequencies_data() {
        QTest::addColumn<int>("n");
        QTest::addColumn<QList<double>>("expected");
        QTest::newRow("1") << 1 << QList<double>{96.5};
        QTest::newRow("3") << 3 << QList<double>{88.6, 96.5, 104.4};
        QTest::newRow("4") << 4 << QList<double>{88.6, 93.9, 99.1, 104.4};
        // 92.55 and 100.45 round up: halves away from zero.
        QTest::newRow("5") << 5 << QList<double>{88.6, 92.6, 96.5, 100.5, 104.4};
        QTest::newRow("none") << 0 << QList<double>{};
    }
    void frequencies() {
        QFETCH(int, n);
        QFETCH(QList<double>, expected);
        const QList<StationFreq> freqOf = TunerDial::assignFrequencies(entries(n));
        // Comparing whole lists uses plain == on the elements, whereas QCOMPARE on two doubles is
        // fuzzy. An unrounded 93.8666 or a rounding residue would therefore fail here.
        QCOMPARE(freqs(freqOf), expected);  // exact: the values are what the readout shows
        for (int i = 0; i < n; ++i) QCOMPARE(freqOf[i].id, QStringLiteral("s%1").arg(i));
    }

    void startEntry_data() {
        QTest::addColumn<QList<bool>>("available");
        QTest::addColumn<QString>("startId");
        QTest::addColumn<double>("freq");
        QTest::addColumn<QString>("locked");
        // Three stations lie at 88.6, 96.5 and 104.4. The dial skips s0 and starts on s1, so its
        // start frequency depends on availability and not just on the order.
        QTest::newRow("first unavailable, second available")
            << QList<bool>{false, true, true} << "s1" << 96.5 << "s1";
        QTest::newRow("none available: the first")
            << QList<bool>{false, false} << "s0" << 88.6 << "s0";
        // With an empty list the dial still has a start entry, the placeholder "_", but it counts
        // as no station: nothing is locked at 92.0.
        QTest::newRow("no stations: placeholder between stations")
            << QList<bool>{} << "_" << 92.0 << "";
    }
    void startEntry() {
        QFETCH(QList<bool>, available);
        QFETCH(QString, startId);
        QFETCH(double, freq);
        QFETCH(QString, locked);
        QList<TunerStation> stations = entries(int(available.size()));
        for (int i = 0; i < available.size(); ++i) stations[i].available = available[i];
        const TunerDial dial(stations);
        QCOMPARE(dial.startEntry().id, startId);
        QCOMPARE(dial.freq(), freq);
        // A missing lock becomes an empty string, so the column can be a plain QString. The same
        // convention is used in the other lock tests.
        QCOMPARE(dial.lockedId().value_or(QString()), locked);
        // The whole-MHz memory must already match the start position, for example 96 for 96.5.
        QCOMPARE(dial.lastWholeMHz(), int(std::floor(freq)));
        // The row without stations has no lock, so there is no locked station to dereference.
        if (!locked.isEmpty()) QCOMPARE(dial.lockedStation()->id, locked);
    }

    // The rows place the edge of the lock window between 0.27 and 0.3 MHz. The ghost at 107.9 has
    // the same window: 107.63 is 0.27 away and locks, 107.6 is 0.3 away and does not.
    void nearestLocked_data() {
        QTest::addColumn<QList<double>>("stations");
        QTest::addColumn<double>("freq");
        QTest::addColumn<QString>("locked");  // "" for none
        const QList<double> three{88.6, 96.5, 104.4};
        QTest::newRow("on a station") << three << 96.5 << "s1";
        QTest::newRow("0.27 away locks") << three << 96.23 << "s1";
        QTest::newRow("0.3 away: none") << three << 96.2 << "";
        QTest::newRow("ghost from 107.63") << three << 107.63 << tuner::ghostId;
        QTest::newRow("107.6: not the ghost") << three << 107.6 << "";
        QTest::newRow("ghost at the scale's end") << three << 108.0 << tuner::ghostId;
        // 107.8 lies 0.1 from both the station at 107.7 and the ghost at 107.9. The ghost takes
        // precedence.
        QTest::newRow("ghost before a station") << QList<double>{107.7} << 107.8 << tuner::ghostId;
        // 96.2 is 0.2 from both stations, and the later one gets the lock. snapTarget() resolves
        // the same tie the other way.
        QTest::newRow("tie: the later station") << QList<double>{96.0, 96.4} << 96.2 << "s1";
    }
    void nearestLocked() {
        QFETCH(QList<double>, stations);
        QFETCH(double, freq);
        QFETCH(QString, locked);
        QList<StationFreq> freqOf;
        for (int i = 0; i < stations.size(); ++i)
            freqOf.append({QStringLiteral("s%1").arg(i), stations[i]});
        QCOMPARE(TunerDial::nearestLocked(freq, freqOf).value_or(QString()), locked);
    }

    // A click belongs to a change of the whole MHz, a lock change to the station window, and the
    // two are independent. A light impact accompanies only a newly gained lock.
    void setFreq_data() {
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");
        QTest::addColumn<double>("freq");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<bool>("click");
        QTest::addColumn<QString>("locked");  // after the call
        QTest::addColumn<bool>("lockChanged");
        QTest::addColumn<bool>("lightImpact");
        // Stations at 88.6, 96.5, 104.4.
        QTest::newRow("99.9 -> 100.0: one click")
            << 99.9 << 100.0 << 100.0 << true << true << "" << false << false;
        // The move passes 98, 99 and 100, but a single call reports at most one click, however far
        // it jumps.
        QTest::newRow("across three whole MHz: still one click")
            << 97.2 << 100.3 << 100.3 << true << true << "" << false << false;
        // The lower end of the scale is 87.5. The clamped target equals the old position, so the
        // call counts as no change at all.
        QTest::newRow("at 87.5, lower: nothing")
            << 87.5 << 87.3 << 87.5 << false << false << "" << false << false;
        // 120.0 is cut to 108.0, which is 0.1 from the ghost at 107.9. Clamping comes before the
        // lock test, so the overshoot still locks the ghost.
        QTest::newRow("past the top: clamped")
            << 106.0 << 120.0 << 108.0 << true << true << tuner::ghostId << true << true;
        // 96.3 is 0.2 from s1 and locks it. Both ends have the whole part 96, so there is an
        // impact without a click.
        QTest::newRow("onto a station: light impact")
            << 96.0 << 96.3 << 96.3 << true << false << "s1" << true << true;
        QTest::newRow("off a station: silent unlock")
            << 96.5 << 96.1 << 96.1 << true << false << "" << true << false;
        // Both positions lie within the window of s1, so the frequency changes while the lock
        // stays and no impact is reported.
        QTest::newRow("station to station within the window")
            << 96.5 << 96.4 << 96.4 << true << false << "s1" << false << false;
        // NaN fails ordinary comparisons, so range checks alone need not stop it. The old
        // frequency and lock must survive, otherwise the dial would be left without a usable
        // position.
        QTest::newRow("NaN is ignored")
            << 96.5 << qQNaN() << 96.5 << false << false << "s1" << false << false;
    }
    void setFreq() {
        QFETCH(double, from);
        QFETCH(double, to);
        TunerDial dial(entries(3));
        // A new dial stands on s0 at 88.6. This first call only moves it to the row's start and
        // its result is dropped; the next call is the one under test.
        dial.setFreq(from);
        // Guards the table itself: a start value outside the scale would be clamped and the row
        // would then test a different move.
        QCOMPARE(dial.freq(), from);
        const FreqChange change = dial.setFreq(to);
        QTEST(change.freq, "freq");
        // The returned change and the dial's own state must agree, as a caller may read either of
        // them.
        QTEST(dial.freq(), "freq");
        QTEST(change.changed, "changed");
        QTEST(change.click, "click");
        QTEST(dial.lockedId().value_or(QString()), "locked");
        QTEST(change.lockChanged, "lockChanged");
        QTEST(change.lightImpact, "lightImpact");
    }

    // Snapping reaches farther than locking: 0.4 MHz away still snaps, although 0.3 away no longer
    // locks, and 0.6 is too far. The dead zone ends between 0.0015 and 0.003 MHz from the target,
    // which avoids a snap that would hardly move the dial.
    void snapTarget_data() {
        QTest::addColumn<QList<double>>("stations");
        QTest::addColumn<double>("freq");
        QTest::addColumn<double>("target");  // NaN for none
        const QList<double> three{88.6, 96.5, 104.4};
        QTest::newRow("0.4 below a station") << three << 96.1 << 96.5;
        QTest::newRow("0.6 away from every station: none") << three << 97.1 << qQNaN();
        QTest::newRow("the ghost is a candidate") << three << 107.5 << 107.9;
        QTest::newRow("dead zone: already there") << three << 96.5015 << qQNaN();
        QTest::newRow("just outside the dead zone") << three << 96.503 << 96.5;
        // Same stations and frequency as the tie in nearestLocked_data(), but here the earlier
        // candidate wins. Sharing one search between both functions would have to keep this
        // difference.
        QTest::newRow("tie: the earlier candidate") << QList<double>{96.0, 96.4} << 96.2 << 96.0;
    }
    void snapTarget() {
        QFETCH(QList<double>, stations);
        QFETCH(double, freq);
        QFETCH(double, target);
        QList<StationFreq> freqOf;
        for (int i = 0; i < stations.size(); ++i)
            freqOf.append({QStringLiteral("s%1").arg(i), stations[i]});
        const std::optional<double> got = TunerDial::snapTarget(freq, freqOf);
        // NaN is unequal even to itself, so a row that expects no target needs its own branch
        // instead of a comparison.
        if (std::isnan(target)) {
            QVERIFY(!got);
        } else {
            // A failing QVERIFY returns from the slot, so the dereference below is reached only
            // with a value.
            QVERIFY(got);
            QCOMPARE(*got, target);
        }
    }

    // The threshold lies above 0.30 and at or below 0.35 MHz/s. It applies to the magnitude, so
    // both directions fling alike.
    void flingThreshold_data() {
        QTest::addColumn<double>("velocity");
        QTest::addColumn<bool>("fling");
        QTest::newRow("0.30 MHz/s") << 0.30 << false;
        QTest::newRow("0.35 MHz/s") << 0.35 << true;
        QTest::newRow("-0.35 MHz/s") << -0.35 << true;
        QTest::newRow("0") << 0.0 << false;
    }
    void flingThreshold() {
        QFETCH(double, velocity);
        QTEST(TunerDial::shouldFling(velocity), "fling");
    }

    void entriesFromLiveData() {
        // Four stations with different availabilities, in the same order as the expected labels
        // below. Only the first has a genre.
        const QList<Station> stations = {
            {QStringLiteral("pop"),
             QStringLiteral("Pop"),
             QStringLiteral("Charts"),
             Availability::available,
             {}},
            {QStringLiteral("rock"), QStringLiteral("Rock"), {}, Availability::comingSoon, {}},
            {QStringLiteral("live"), QStringLiteral("Live"), {}, Availability::maintenance, {}},
            {QStringLiteral("x"), QStringLiteral("X"), {}, Availability::unknown, {}},
        };
        LiveStatus popStatus;
        popStatus.listeners = 12;
        popStatus.artist = QStringLiteral("A");
        popStatus.title = QStringLiteral("T");
        // The status comes through a lookup by id. Returning nothing for the other three leaves
        // their live fields empty without dropping the entries.
        const QList<TunerStation> out =
            buildTunerStations(stations, [&](const QString& id) -> std::optional<LiveStatus> {
                if (id == u"pop") return popStatus;
                return std::nullopt;
            });
        QCOMPARE(out.size(), 4);
        const QStringList labels{QStringLiteral("Auf Sendung"), QStringLiteral("Bald auf Sendung"),
                                 QStringLiteral("Wartung"), QStringLiteral("Unbekannt")};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(out[i].id, stations[i].id);
            QCOMPARE(out[i].statusLabel, labels[i]);
            // Only Availability::available makes an entry available; maintenance and unknown count
            // as unavailable just like comingSoon.
            QCOMPARE(out[i].available, i == 0);
        }
        QCOMPARE(out[0].genre, u"Charts");
        QCOMPARE(out[0].listeners, std::optional<qint64>(12));
        // Compared with display() rather than a literal, so the format of the text may change
        // freely. The next check rules out that both sides are merely empty.
        QCOMPARE(out[0].nowPlaying, popStatus.display());
        QVERIFY(out[0].nowPlaying.has_value());
        QCOMPARE(out[0].color, 0xFFFF6584u);  // pop's artwork colour
        QVERIFY(!out[2].listeners && !out[2].nowPlaying);
        QVERIFY(buildTunerStations({}, {}).isEmpty());
    }

    // The presence of a listener count decides whether the card is live, not its size: 0 listeners
    // still gives the live status and a listener line. Without a count the station's own status
    // label appears in upper case and the listener line is absent.
    void cardTexts_data() {
        QTest::addColumn<std::optional<qint64>>("listeners");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("listenersText");
        QTest::newRow("1 listener") << std::optional<qint64>(1) << "EINGERASTET"
                                    << "1 Hörer gerade live";
        QTest::newRow("0 listeners") << std::optional<qint64>(0) << "EINGERASTET"
                                     << "0 Hörer gerade live";
        QTest::newRow("no status") << std::optional<qint64>() << "WARTUNG"
                                   << "";
    }
    void cardTexts() {
        QFETCH(std::optional<qint64>, listeners);
        // The entry is unavailable in all rows, which shows that the live status does not depend
        // on availability.
        TunerStation s = entry(QStringLiteral("Pop"), false);
        s.statusLabel = QStringLiteral("Wartung");
        s.listeners = listeners;
        const TunerCardTexts texts = tunerCardTexts(s, 96.5);
        QCOMPARE(texts.live, listeners.has_value());
        QTEST(texts.status, "status");
        QTEST(texts.listeners.value_or(QString()), "listenersText");
        QCOMPARE(texts.frequency, u"96.5 MHz");
        QCOMPARE(texts.tuneIn, u"POP EINSCHALTEN");
        QCOMPARE(tunerCardTexts(s, std::nullopt).frequency, u"0.0 MHz");
    }

    // Two entries lie at the ends, 88.6 and 104.4. Only the one with a listener count is live and
    // keeps its colour; the other's 0xFF445566 gives way to white with alpha 0x61.
    void markers() {
        QList<TunerStation> stations = entries(2);
        stations[0].name = QStringLiteral("Pop");
        stations[0].color = 0xFF112233;
        stations[0].listeners = 3;
        stations[1].color = 0xFF445566;
        const QList<DialMarker> markers = dialMarkers(TunerDial(stations));
        QCOMPARE(markers.size(), 2);
        QCOMPARE(markers[0], (DialMarker{88.6, QStringLiteral("POP"), 0xFF112233, true}));
        QCOMPARE(markers[1], (DialMarker{104.4, QStringLiteral("S1"), 0x61FFFFFF, false}));
    }

    // A dash takes 3 units, a dot 1, the gap within a letter 1 and the gap between letters 3. O is
    // 3+1+3+1+3 = 11, so L starts at 14; L is 1+1+3+1+1+1+1 = 9, so the next letter starts at 26.
    // The last letter starts at 54 and ends at 57; after the gap, the closing pause runs from 60
    // to 68.
    void morseSpans() {
        const QList<MorseSpan> spans = buildSpans();
        QCOMPARE(totalUnits(spans), 68);
        QCOMPARE(totalUnits(spans) * morseUnitMs, 10200);
        QList<int> letterStarts;
        for (const MorseSpan& span : spans) {
            // The list's size is the index of the next letter expected, so only the first span of
            // a letter matches. Spans with letter -1 never match.
            if (letterStarts.size() == span.letter) letterStarts.append(span.start);
        }
        QCOMPARE(letterStarts, (QList<int>{0, 14, 26, 38, 46, 54}));
        QCOMPARE(spans.last(), (MorseSpan{60, 8, -1, true}));
        QCOMPARE(spans.first(), (MorseSpan{0, 3, 0, false}));  // O's first dash
    }

    // A span includes its start, so positions 4 and 14 are already lit. O ends at 11 and L starts
    // at 14, which leaves 13 dark. Dark frames report letter -1.
    void morseFrame_data() {
        QTest::addColumn<double>("pos");  // in units
        QTest::addColumn<bool>("lit");
        QTest::addColumn<int>("letter");
        QTest::newRow("v = 0: O") << 0.0 << true << 0;
        QTest::newRow("3.5: between O's dashes") << 3.5 << false << -1;
        QTest::newRow("4: O's second dash") << 4.0 << true << 0;
        QTest::newRow("13: between O and L") << 13.0 << false << -1;
        QTest::newRow("14: L's dot") << 14.0 << true << 1;
        QTest::newRow("56.5: I's last dot") << 56.5 << true << 5;
        QTest::newRow("57.5: after the last dot") << 57.5 << false << -1;
        QTest::newRow("60: closing pause") << 60.0 << false << -1;
        QTest::newRow("67.9: closing pause") << 67.9 << false << -1;
    }
    void morseFrame() {
        QFETCH(double, pos);
        QFETCH(bool, lit);
        QFETCH(int, letter);
        const QList<MorseSpan> spans = buildSpans();
        // The function takes a fraction of the whole loop, hence the division by the 68 units that
        // morseSpans() checks. A change to the Morse text shifts both this divisor and the rows.
        QCOMPARE(morseFrameAt(spans, pos / 68.0), (MorseFrame{lit, letter}));
    }

    // The frames run from 0 (hidden, smaller and tilted) to 1 (fully shown and undistorted).
    void routeFrames() {
        const TunerRouteFrame start = tunerRouteFrame(0);
        QCOMPARE(start.curve, 0.0);
        QCOMPARE(start.opacity, 0.0);
        QCOMPARE(start.scale, 0.86);
        QCOMPARE(start.rotationX, -0.9);
        // Tilted back: the top edge lies farther away, so it is drawn narrower.
        const QPointF topRight = start.map({100, -200}), bottomRight = start.map({100, 200});
        // Scale alone would put both corners at x = 100 * 0.86 = 86. The perspective has to push
        // them to opposite sides of that value, so a wrong sign in the tilt fails here.
        QVERIFY(topRight.x() < 86 && bottomRight.x() > 86);
        // The top corner has a negative y, so it is negated to compare distances from the centre.
        QVERIFY(-topRight.y() < bottomRight.y());

        const TunerRouteFrame mid = tunerRouteFrame(0.5);
        QCOMPARE(mid.curve, 0.9375);  // ease-out-quart: 1 - 0.5^4
        QCOMPARE(mid.scale, 0.86 + 0.14 * 0.9375);

        const TunerRouteFrame end = tunerRouteFrame(1);
        QCOMPARE(end.opacity, 1.0);
        // The last frame must map points onto themselves, or the page would stay slightly
        // displaced once the transition ends.
        QCOMPARE(end.map({123, -45}), QPointF(123, -45));
        QCOMPARE(tunerRouteOpenMs, 520);
        QCOMPARE(tunerRouteCloseMs, 320);
    }
};

// This main creates a QCoreApplication without any GUI, so the tests need no display.
QTEST_GUILESS_MAIN(TestTuner)
#include "test_tuner.moc"
