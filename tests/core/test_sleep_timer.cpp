// The sleep timer's arithmetic: its choices, "Bis Sendungsende" from the schedule, the fade
// and the countdown text.
#include "core/sleep_timer.h"

#include <QTest>

using namespace olvani;
using namespace std::chrono_literals;

namespace {
// Show and host are constant because the cases below differ in day and times alone.
ShowSlot slot(const char* day, const char* start, const char* end) {
    return ShowSlot{QString::fromUtf8(day), QString::fromUtf8(start), QString::fromUtf8(end),
                    QStringLiteral("Show"), QStringLiteral("Host")};
}
// Monday 2026-12-14 is the first day of the week used below.
QDateTime at(int dayOfWeek, int hour, int minute, int second = 0) {
    return QDateTime(QDate(2026, 12, 13 + dayOfWeek), QTime(hour, minute, second));
}
}  // namespace
// Lets ShowSlot serve as a column type in showEnd_data(). The macro has to stand outside any
// namespace, hence its place after the anonymous one.
Q_DECLARE_METATYPE(olvani::ShowSlot)

class TestSleepTimer : public QObject {
    Q_OBJECT
private slots:
    void optionsOfferTheShowEndOnlyWhileAShowIsOnAir() {
        const QList<SleepOption> plain = sleepOptions(std::nullopt);
        QStringList labels;
        for (const SleepOption& o : plain) labels << o.label;
        QCOMPARE(labels, (QStringList{u"15 Min."_qs, u"30 Min."_qs, u"45 Min."_qs, u"60 Min."_qs,
                                      u"90 Min."_qs}));
        const QList<SleepOption> withShow = sleepOptions(slot("Montag", "20:00", "22:00"));
        // The five fixed choices plus the show end, which comes last so that the others keep their
        // positions.
        QCOMPARE(withShow.size(), 6);
        QCOMPARE(withShow.last().label, u"Bis Sendungsende"_qs);
        QVERIFY(withShow.last().untilShowEnd());
    }

    void showEnd_data() {
        QTest::addColumn<ShowSlot>("show");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDateTime>("end");
        QTest::newRow("evening show") << slot("Montag", "20:00", "22:00") << at(1, 21, 30, 15)
                                      << at(1, 22, 0);
        // The slot belongs to Friday but now is Saturday 01:00. An end earlier than the start lies
        // on the following day, so the show still counts as running.
        QTest::newRow("past midnight")
            << slot("Freitag", "22:00", "02:00") << at(6, 1, 0) << at(6, 2, 0);
        // The same across the turn of the week: the end falls on at(8), not back on the Monday
        // at(1).
        QTest::newRow("Sunday into next Monday")
            << slot("Sonntag", "23:00", "01:00") << at(7, 23, 30) << at(8, 1, 0);
        // Now equals the start, which already counts as on air.
        QTest::newRow("until 23:59") << slot("Samstag", "20:00", "23:59") << at(6, 20, 0)
                                     << at(6, 23, 59);
        // Now equals the end, which no longer counts. The missing result is written as an invalid
        // QDateTime, matching value_or() in the test.
        QTest::newRow("not on air") << slot("Montag", "20:00", "22:00") << at(1, 22, 0)
                                    << QDateTime();
    }
    void showEnd() {
        QFETCH(ShowSlot, show);
        QFETCH(QDateTime, now);
        QFETCH(QDateTime, end);
        QCOMPARE(showEndAfter(show, now).value_or(QDateTime()), end);
    }

    void deadlines() {
        const QDateTime now = at(1, 21, 0, 30);
        // Minutes count from the exact moment, seconds included: 21:00:30 plus 30 minutes is
        // 21:30:30.
        QCOMPARE(sleepDeadline({30, {}}, now, std::nullopt), now.addSecs(30 * 60));
        // Zero minutes stands for the end of the running show, here 22:00 sharp. Without a show
        // there is no deadline.
        QCOMPARE(sleepDeadline({0, {}}, now, slot("Montag", "20:00", "22:00")), at(1, 22, 0));
        QCOMPARE(sleepDeadline({0, {}}, now, std::nullopt), std::nullopt);
    }

    // Full volume until the last 30 s, then smoothly down to silence at the deadline.
    void fadeCurve() {
        QCOMPARE(sleepFadeGain(10min), 1.0);
        QCOMPARE(sleepFadeGain(30s), 1.0);
        QCOMPARE(sleepFadeGain(0ms), 0.0);
        // A timer that fires late asks with a negative remainder; the gain must stay at 0 and not
        // go below it.
        QCOMPARE(sleepFadeGain(-5s), 0.0);
        double previous = 1.0;
        // Walks the fade in 300 steps of 100 ms. A straight line would drop by about 0.0033 a
        // step, so the 0.02 limit leaves room for a curve up to six times as steep but catches a
        // jump.
        for (int ms = 29'900; ms >= 0; ms -= 100) {
            const double gain = sleepFadeGain(std::chrono::milliseconds(ms));
            QVERIFY2(gain <= previous, qPrintable(QString::number(ms)));
            QVERIFY2(previous - gain < 0.02, "no step louder than 2 % of the volume");
            previous = gain;
        }
        // Half-way through it is well below half the volume (it falls evenly in loudness).
        QVERIFY(sleepFadeGain(15s) < 0.2);
    }

    void remainingText_data() {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("23 minutes") << qint64(23 * 60'000) << u"Schläft in 23 Min."_qs;
        // One millisecond over 22 minutes already shows 23, so the text never promises less time
        // than is left.
        QTest::newRow("rounded up") << qint64(22 * 60'000 + 1) << u"Schläft in 23 Min."_qs;
        QTest::newRow("one minute") << qint64(60'000) << u"Schläft in 1 Min."_qs;
        // Below a full minute the text counts seconds; exactly 60 000 ms still reads as one
        // minute.
        QTest::newRow("last minute") << qint64(40'000) << u"Schläft in 40 s"_qs;
        QTest::newRow("end") << qint64(0) << u"Schläft in 0 s"_qs;
    }
    void remainingText() {
        QFETCH(qint64, ms);
        QTEST(sleepRemainingText(std::chrono::milliseconds(ms)), "text");
    }
};

// No application object is created; the functions under test work on values passed in and need no
// event loop.
QTEST_APPLESS_MAIN(TestSleepTimer)
#include "test_sleep_timer.moc"
