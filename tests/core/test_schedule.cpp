// Week-minute arithmetic of schedule slots and the current/next show questions.
#include "core/schedule.h"

#include <nlohmann/json.hpp>

#include <QTest>

using namespace olvani;

namespace {
// Shortens the tables. The show name matters only where a test tells slots apart, and the host is
// the same throughout.
ShowSlot slot(const char* day, const char* start, const char* end, const char* show = "S") {
    return ShowSlot{QString::fromUtf8(day), QString::fromUtf8(start), QString::fromUtf8(end),
                    QString::fromUtf8(show), QStringLiteral("Host")};
}
// Monday 2026-12-14 is the first day of the week used below.
QDateTime at(int dayOfWeek, int hour, int minute, int second = 0) {
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, so 7 gives 2026-12-20, still within the
    // same month.
    return QDateTime(QDate(2026, 12, 13 + dayOfWeek), QTime(hour, minute, second));
}
}  // namespace

// All positions are minutes since Monday 00:00, so a day has 1440 of them and a week 10080. The
// first tests fix how a slot maps to that scale, and the later ones ask which slot is current or
// next at a given minute.
class TestSchedule : public QObject {
    Q_OBJECT
private slots:
    // Hour and minute are read independently, and a part that cannot be read counts as 0: "xx:30"
    // still gives 30 and "07:yy" gives 420. Without a colon the whole text gives 0.
    void minutes_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("minutes");
        QTest::newRow("plain") << QStringLiteral("20:15") << qint64(1215);
        QTest::newRow("no colon") << QStringLiteral("2015") << qint64(0);
        QTest::newRow("empty") << QString() << qint64(0);
        QTest::newRow("bad hour") << QStringLiteral("xx:30") << qint64(30);
        QTest::newRow("bad minute") << QStringLiteral("07:yy") << qint64(420);
        QTest::newRow("seconds ignored") << QStringLiteral("01:02:03") << qint64(62);
        // Values are not limited to a real clock: 25 × 60 + 70 = 1570.
        QTest::newRow("no range check") << QStringLiteral("25:70") << qint64(1570);
        QTest::newRow("empty parts") << QStringLiteral(":") << qint64(0);
        // An hour too large for the integer type counts as unreadable, so it gives 0 and does not
        // wrap around.
        QTest::newRow("huge hour") << QStringLiteral("99999999999999999999:00") << qint64(0);
    }
    void minutes() {
        QFETCH(QString, text);
        QFETCH(qint64, minutes);
        QCOMPARE(ShowSlot::_minutes(text), minutes);
    }

    void weekSpan_data() {
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<qint64>("weekStart");
        QTest::addColumn<qint64>("weekEnd");
        QTest::newRow("monday evening") << "Montag"
                                        << "20:00"
                                        << "22:00" << qint64(1200) << qint64(1320);
        // Friday is day 4 counted from Monday as 0, so the start is 7080. The end of 02:00 is
        // earlier than the start, so it moves to the next day and becomes 7320.
        QTest::newRow("friday overnight")
            << "Freitag"
            << "22:00"
            << "02:00" << qint64(4 * 1440 + 1320) << qint64(5 * 1440 + 120);
        // The end may pass the week's 10080 minutes. It stays at 10140 and is not folded back to
        // 60, which keeps the end greater than the start.
        QTest::newRow("sunday past midnight") << "Sonntag"
                                              << "23:00"
                                              << "01:00" << qint64(10020) << qint64(10140);
        // An end equal to the start also moves on by a day, so the slot lasts 24 hours and is not
        // empty.
        QTest::newRow("equal times last 24 h")
            << "Dienstag"
            << "06:00"
            << "06:00" << qint64(1440 + 360) << qint64(2 * 1440 + 360);
        // Day names must match exactly, case included. For an unknown day both ends are -1, the
        // mark by which such slots are left out later.
        QTest::newRow("lower case day") << "montag"
                                        << "20:00"
                                        << "22:00" << qint64(-1) << qint64(-1);
        QTest::newRow("misspelled day") << "Mitwoch"
                                        << "20:00"
                                        << "22:00" << qint64(-1) << qint64(-1);
        // "2000" has no colon and reads as 0, so the slot begins at Wednesday 00:00, which is
        // minute 2880.
        QTest::newRow("time without colon") << "Mittwoch"
                                            << "2000"
                                            << "22:00" << qint64(2880) << qint64(2880 + 1320);
    }
    void weekSpan() {
        QFETCH(QString, day);
        QFETCH(QString, start);
        QFETCH(QString, end);
        // Show and host stay empty because the span depends only on the day and the two times.
        const ShowSlot s{day, start, end, {}, {}};
        QTEST(s.weekStart(), "weekStart");
        QTEST(s.weekEnd(), "weekEnd");
    }

    void fromJsonAndRange() {
        const auto s = ShowSlot::fromJson(nlohmann::json::parse(
            R"({"day":" Montag ","timeStart":"20:00","timeEnd":"22:00","show":"Nachtflug","host":7,"x":1})"));
        // The day is trimmed, which matters because day names must match exactly, and the numeric
        // host becomes the text "7". The unknown key "x" has no effect.
        QCOMPARE(
            s, (ShowSlot{QStringLiteral("Montag"), QStringLiteral("20:00"), QStringLiteral("22:00"),
                         QStringLiteral("Nachtflug"), QStringLiteral("7")}));
        QCOMPARE(s.timeRange(), QStringLiteral("20:00 – 22:00"));
        // Something other than an object reads as a slot with default fields and raises no error.
        QCOMPARE(ShowSlot::fromJson(nlohmann::json::array()), ShowSlot{});
    }

    void weekMinute() {
        QCOMPARE(weekMinuteOf(at(1, 0, 0)), 0);
        QCOMPARE(weekMinuteOf(at(1, 21, 30, 59)), 1290);  // seconds ignored
        // Sunday 23:59 is the last minute of the week, 10079; one minute later the count starts
        // again at 0.
        QCOMPARE(weekMinuteOf(at(7, 23, 59)), 7 * 1440 - 1);
    }

    void currentShow_data() {
        QTest::addColumn<QList<ShowSlot>>("schedule");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("expected");  // show name, empty for none
        const QList<ShowSlot> monday{slot("Montag", "20:00", "22:00", "Abend")};
        QTest::newRow("inside") << monday << at(1, 21, 30) << "Abend";
        QTest::newRow("at start") << monday << at(1, 20, 0) << "Abend";
        // A slot includes its start minute but not its end minute, so back-to-back shows never
        // both count as current.
        QTest::newRow("end excluded") << monday << at(1, 22, 0) << "";
        const QList<ShowSlot> friday{slot("Freitag", "22:00", "02:00", "Nacht")};
        // Saturday 01:00 is minute 7260, inside the span from 7080 to 7320, so the slot needs no
        // special case after midnight.
        QTest::newRow("overnight next day") << friday << at(6, 1, 0) << "Nacht";
        const QList<ShowSlot> sunday{slot("Sonntag", "23:00", "01:00", "Wende")};
        QTest::newRow("sunday late") << sunday << at(7, 23, 30) << "Wende";
        // Monday 00:30 is minute 30, while the Sunday slot covers 10020 to 10140. The lookup does
        // not try the minute a week later, so nothing is current.
        QTest::newRow("no wrap to monday") << sunday << at(1, 0, 30) << "";
        const QList<ShowSlot> overlap{slot("Montag", "08:00", "12:00", "Erste"),
                                      slot("Montag", "09:00", "10:00", "Zweite")};
        QTest::newRow("overlap: document order") << overlap << at(1, 9, 30) << "Erste";
        // Equal times would span 24 hours and include noon, so only the unrecognised day keeps
        // this slot out.
        QTest::newRow("bad day never current")
            << QList<ShowSlot>{slot("montag", "00:00", "00:00", "Nie")} << at(1, 12, 0) << "";
    }
    void currentShow() {
        QFETCH(QList<ShowSlot>, schedule);
        QFETCH(QDateTime, now);
        QFETCH(QString, expected);
        const auto current = currentShowAt(schedule, weekMinuteOf(now));
        // No show is compared as a null QString, which Qt treats as equal to the empty text in the
        // row.
        QCOMPARE(current ? current->show : QString(), expected);
    }

    void nextShow_data() {
        QTest::addColumn<QList<ShowSlot>>("schedule");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("expected");
        // The slots are deliberately out of order, so the first later one in the list is not
        // always the next. "Kaputt" has an unknown day and would win before 06:00 on Monday if its
        // time were counted.
        const QList<ShowSlot> week{
            slot("Mittwoch", "18:00", "19:00", "Mitte"), slot("Montag", "06:00", "09:00", "Früh"),
            slot("Montag", "20:00", "22:00", "Abend"), slot("montag", "05:00", "06:00", "Kaputt")};
        QTest::newRow("later today") << week << at(1, 10, 0) << "Abend";
        // The start must lie strictly after now. At minute 1200 "Abend" is already current, so the
        // answer is Wednesday's show at minute 3960.
        QTest::newRow("starting this minute is not next") << week << at(1, 20, 0) << "Mitte";
        // Sunday 22:00 is minute 9960 and no slot follows it in this week. Monday 06:00 is then
        // 360 + 10080 - 9960 = 480 minutes away, the shortest wait.
        QTest::newRow("wraps to next week") << week << at(7, 22, 0) << "Früh";
        QTest::newRow("before the first") << week << at(1, 0, 0) << "Früh";
        QTest::newRow("only bad days")
            << QList<ShowSlot>{slot("Foo", "01:00", "02:00")} << at(1, 0, 0) << "";
        QTest::newRow("empty") << QList<ShowSlot>{} << at(1, 0, 0) << "";
        // On a tie the earlier entry must stay, so a later slot may replace the best one only if
        // it starts sooner.
        QTest::newRow("same start keeps document order")
            << QList<ShowSlot>{slot("Dienstag", "10:00", "11:00", "A"),
                               slot("Dienstag", "10:00", "12:00", "B")}
            << at(1, 0, 0) << "A";
    }
    void nextShow() {
        QFETCH(QList<ShowSlot>, schedule);
        QFETCH(QDateTime, now);
        QFETCH(QString, expected);
        const auto next = nextShowAt(schedule, weekMinuteOf(now));
        QCOMPARE(next ? next->show : QString(), expected);
    }
};

// No application object is created; the tests need neither an event loop nor application settings.
QTEST_APPLESS_MAIN(TestSchedule)
#include "test_schedule.moc"
