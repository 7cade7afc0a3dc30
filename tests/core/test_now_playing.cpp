// The now-playing sheet's logic: volume label and mute, drag to dismiss, and
// the listener-trend table.
#include "core/now_playing.h"

#include <QTest>

#include <ctime>

using namespace olvani;

namespace {

// Builds samples 15 s apart from 12:00:00 UTC, oldest first, which is the order buildTrendTable()
// is given. Three counts thus carry the times 12:00:00, 12:00:15 and 12:00:30.
QList<ListenerSample> samples(const QList<qint64>& counts) {
    QList<ListenerSample> out;
    const QDateTime start(QDate(2024, 3, 1), QTime(12, 0, 0), Qt::UTC);
    for (qsizetype i = 0; i < counts.size(); ++i) out.append({start.addSecs(15 * i), counts[i]});
    return out;
}

}  // namespace

class TestNowPlaying : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this slot once before the others, so the zone is set before any local time is
    // formatted. The expected clock times in the trend and fmt tests rely on it.
    void initTestCase() {
        // Central European time without depending on the zone database.
        qputenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
        // Makes the C library read TZ again. In the POSIX notation CET-1 lies one hour ahead of
        // UTC, and the M rules switch summer time on the last Sundays of March and October.
        tzset();
    }

    void volumeLabel_data() {
        QTest::addColumn<double>("volume");
        QTest::addColumn<QString>("label");
        QTest::newRow("0.5") << 0.5 << "50%";
        QTest::newRow("1.0") << 1.0 << "100%";
        QTest::newRow("muted") << 0.0 << "0%";
        // 0.125 is exact in binary, so the product is a true half of 12.5. It must give 13, where
        // rounding halves to even would give 12.
        QTest::newRow("a half rounds away from zero") << 0.125 << "13%";
        QTest::newRow("0.994") << 0.994 << "99%";
    }
    void volumeLabel() {
        QFETCH(double, volume);
        QTEST(olvani::volumeLabel(volume), "label");
    }

    void sheetMute() {
        // No audible volume has been seen yet, so there is nothing to restore and 1.0 is the
        // fallback.
        SheetVolume never(0.0);  // opened muted: unmuting restores full volume
        QCOMPARE(never.toggleMute(), 1.0);

        SheetVolume volume(0.7);
        volume.set(0.4);  // the slider
        QCOMPARE(volume.toggleMute(), 0.0);
        QVERIFY(volume.muted());
        // The remembered value is the one in force when muting, 0.4, not the 0.7 the sheet was
        // opened with.
        QCOMPARE(volume.lastVolume(), 0.4);
        QCOMPARE(volume.toggleMute(), 0.4);
        // Sliding to 0 must not overwrite the remembered 0.4; otherwise unmuting would restore
        // silence.
        volume.set(0.0);  // slid to 0: unmute restores the last muted-from value
        QCOMPARE(volume.toggleMute(), 0.4);
    }

    // The spring-back time grows with the offset at 0.75 ms per pixel: 100 px take 75 ms and the
    // full 320 px take 240 ms. It is expected for closing drags too, as in 150 px and 112.5 ms.
    void dragToDismiss_data() {
        QTest::addColumn<QList<double>>("pulls");  // excess pixels per overscroll event
        QTest::addColumn<double>("offset");
        QTest::addColumn<DismissDrag::Release>("release");
        QTest::addColumn<double>("springBackMs");
        QTest::newRow("100 px: springs back in 75 ms")
            << QList<double>{40, 60} << 100.0 << DismissDrag::Release::springBack << 75.0;
        QTest::newRow("150 px: closes")
            << QList<double>{150} << 150.0 << DismissDrag::Release::close << 112.5;
        QTest::newRow("400 px: moves only 320")
            << QList<double>{200, 200} << 320.0 << DismissDrag::Release::close << 240.0;
        // The limit itself does not close the sheet; the offset has to exceed 140 px.
        QTest::newRow("exactly 140 px: springs back")
            << QList<double>{140} << 140.0 << DismissDrag::Release::springBack << 105.0;
        QTest::newRow("no pull: nothing")
            << QList<double>{} << 0.0 << DismissDrag::Release::none << 0.0;
        // 50 - 80 would be -30, but the offset stops at 0, so the release has nothing to do.
        QTest::newRow("pulled back up past the top")
            << QList<double>{50, -80} << 0.0 << DismissDrag::Release::none << 0.0;
    }
    void dragToDismiss() {
        QFETCH(QList<double>, pulls);
        DismissDrag drag;
        for (double px : pulls) drag.pull(px);
        QTEST(drag.offset(), "offset");
        // springBackMs() is read after release(), so releasing must not lose the distance that the
        // time is derived from.
        QTEST(drag.release(), "release");
        QTEST(drag.springBackMs(), "springBackMs");
    }

    // The curve works on a fraction of the 320 px travel. A pull of 100 px starts at 0.3125, which
    // matches the 75 ms it takes, since 0.3125 × 240 = 75.
    void springBackCurve() {
        const double from = 100.0 / 320;
        QCOMPARE(DismissDrag::springBackValue(from, 0), from);
        QCOMPARE(DismissDrag::springBackValue(from, 75), 0.0);
        double previous = from;
        bool reachedZeroEarly = false;
        for (double ms = 5; ms < 75; ms += 5) {
            const double v = DismissDrag::springBackValue(from, ms);
            // Each sample must lie between 0 and the one before it, so the sheet never moves back
            // down or above its resting place.
            QVERIFY(v >= 0 && v <= previous);  // the overshoot is cut at the rest position
            reachedZeroEarly |= v == 0;
            previous = v;
        }
        QVERIFY(reachedZeroEarly);  // ease-out-back passes the end before its time is up
        // Ease-out: more than half the way is done at a quarter of the time.
        QVERIFY(DismissDrag::springBackValue(from, 75.0 / 4) < from / 2);
    }

    // Counts cycle through 0 to 8, so the last of the 80 samples has 79 % 9 = 7 listeners. This
    // differs from both extremes and shows that the first row really is the newest sample.
    void trendTable80Rows() {
        QList<qint64> counts;
        for (int i = 0; i < 80; ++i) counts.append(i % 9);
        const TrendTable table = buildTrendTable(samples(counts));
        QCOMPARE(table.rows.size(), 80);
        // Newest first: the last sample (12:19:45 UTC, 13:19:45 local) heads the table.
        QCOMPARE(table.rows.first().time, u"13:19:45");
        QCOMPARE(table.rows.first().listeners, counts.last());
        QCOMPARE(table.rows.last().time, u"13:00:00");
        // Shading alternates by position in the table, starting with the newest row.
        for (int k = 0; k < 80; ++k) QCOMPARE(table.rows[k].shaded, k % 2 == 0);
        QCOMPARE(table.low, 0);
        QCOMPARE(table.high, 8);
    }

    // A bar shows where a count lies between the minimum and the maximum, not its share of the
    // maximum. For 10, 20 and 110 the middle one gives (20 - 10) / (110 - 10) = 0.1, and the
    // smallest would give 0 without the floor. Equal counts have no range to divide by and get the
    // full width. The average is 140 / 3, rounded to 47.
    void trendTableFractions_data() {
        QTest::addColumn<QList<qint64>>("counts");     // oldest first
        QTest::addColumn<QList<double>>("fractions");  // newest first
        QTest::addColumn<QString>("summary");
        QTest::newRow("equal counts: full width")
            << QList<qint64>{5, 5, 5} << QList<double>{1, 1, 1} << "Min 5 · Max 5 · Ø 5";
        QTest::newRow("the smallest gets the 6 % floor")
            << QList<qint64>{10, 20, 110} << QList<double>{1, 0.1, 0.06}
            << "Min 10 · Max 110 · Ø 47";
        QTest::newRow("average: a half rounds away from zero")
            << QList<qint64>{1, 2} << QList<double>{1, 0.06} << "Min 1 · Max 2 · Ø 2";
    }
    void trendTableFractions() {
        QFETCH(QList<qint64>, counts);
        QFETCH(QList<double>, fractions);
        const TrendTable table = buildTrendTable(samples(counts));
        QList<double> got;
        for (const TrendRow& row : table.rows) got.append(row.fraction);
        QCOMPARE(got, fractions);
        QTEST(table.summary, "summary");
    }

    void fmt_data() {
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<QString>("text");
        QTest::newRow("padded") << QDateTime(QDate(2024, 3, 1), QTime(9, 5, 30)) << "09:05:30";
        // Winter time adds one hour and crosses midnight, from 23:00:07 to 00:00:07. The summer
        // row adds two hours, so a fixed offset could not satisfy both.
        QTest::newRow("UTC in winter, shown in local time")
            << QDateTime(QDate(2024, 1, 15), QTime(23, 0, 7), Qt::UTC) << "00:00:07";
        QTest::newRow("UTC in summer, shown in local time")
            << QDateTime(QDate(2024, 7, 15), QTime(7, 5, 30), Qt::UTC) << "09:05:30";
    }
    void fmt() {
        QFETCH(QDateTime, time);
        QTEST(fmtTime(time), "text");
    }
};

QTEST_GUILESS_MAIN(TestNowPlaying)
#include "test_now_playing.moc"
