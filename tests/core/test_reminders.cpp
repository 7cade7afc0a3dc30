// Show reminders: when they fall due, which ones a newer schedule keeps, their text and
// their file format.
#include "core/reminders.h"

#include <QTest>

using namespace olvani;

namespace {
// The texts are UTF-8, as umlauts such as the one in "Spät" occur in the shows.
ShowSlot slot(const char* day, const char* start, const char* end, const char* show) {
    return ShowSlot{QString::fromUtf8(day), QString::fromUtf8(start), QString::fromUtf8(end),
                    QString::fromUtf8(show), QStringLiteral("Tim Hagen")};
}
// Monday 2026-12-14 is the first day of the week used below.
QDateTime at(int dayOfWeek, int hour, int minute, int second = 0) {
    // at(1) is Monday the 14th and at(8) the Monday after it, the 21st. Day numbers above 18 would
    // pass the end of December and give an invalid date.
    return QDateTime(QDate(2026, 12, 13 + dayOfWeek), QTime(hour, minute, second));
}
Reminder rock(bool weekly = false) {
    return {slot("Montag", "20:00", "22:00", "Rock am Montag"), u"rock"_qs, u"Olvani Rock"_qs,
            weekly};
}
}  // namespace

class TestReminders : public QObject {
    Q_OBJECT
private slots:
    void dueFiveMinutesBeforeTheNextStart_data() {
        QTest::addColumn<QDateTime>("after");
        QTest::addColumn<QDateTime>("due");
        QTest::newRow("earlier that day") << at(1, 12, 0) << at(1, 19, 55);
        QTest::newRow("a second before") << at(1, 19, 54, 59) << at(1, 19, 55);
        // The search is strictly after the given time, so passing in the moment a reminder fell
        // due yields next week's and not the same one again.
        QTest::newRow("exactly then: the next week") << at(1, 19, 55) << at(8, 19, 55);
        QTest::newRow("during the show") << at(1, 21, 0) << at(8, 19, 55);
        QTest::newRow("Sunday evening") << at(7, 22, 0) << at(8, 19, 55);
    }
    void dueFiveMinutesBeforeTheNextStart() {
        QFETCH(QDateTime, after);
        QFETCH(QDateTime, due);
        // A missing result turns into an invalid QDateTime, which equals none of the expected
        // times, so the row fails with a readable message.
        QCOMPARE(rock().nextDueAfter(after).value_or(QDateTime()), due);
    }
    void dueFiveMinutesBeforeTheNextStartAcrossMidnight() {
        // A show at 00:02 is due at 23:57 of the day before.
        const Reminder early{slot("Dienstag", "00:02", "01:00", "Nachtruf"), u"live"_qs,
                             u"Olvani Live"_qs, false};
        // The five minutes are taken off the full date and time, so the due day can be the one
        // before the day named in the slot.
        QCOMPARE(early.nextDueAfter(at(1, 12, 0)), at(1, 23, 57));
        // Day names are matched exactly: lower-case "montag" is unknown and gives no due time at
        // all.
        const Reminder unknown{slot("montag", "20:00", "22:00", "X"), u"rock"_qs, u"R"_qs, false};
        QCOMPARE(unknown.nextDueAfter(at(1, 12, 0)), std::nullopt);
    }

    void dueBetweenTakesEachOnceInOrder() {
        const Reminder later{slot("Montag", "21:00", "22:00", "Spät"), u"pop"_qs, u"Pop"_qs, true};
        // The later reminder is passed in first, yet the result is ordered by due time: 19:55,
        // then 20:55.
        const QList<DueReminder> due = dueBetween({later, rock()}, at(1, 19, 0), at(1, 21, 0));
        QCOMPARE(due.size(), 2);
        QCOMPARE(due[0].reminder, rock());
        QCOMPARE(due[0].due, at(1, 19, 55));
        QCOMPARE(due[1].due, at(1, 20, 55));
        // The start of the window is excluded. When one window begins where the last one ended, a
        // reminder due at that moment is not reported a second time.
        QVERIFY(dueBetween({rock()}, at(1, 19, 55), at(1, 21, 0)).isEmpty());
    }

    void newerScheduleKeepsOnlyItsShows() {
        // The schedule below lists this show at 19:30 instead of 19:00. A changed start drops the
        // reminder, while a changed end, as with the rock show, keeps it.
        const Reminder moved{slot("Dienstag", "19:00", "21:00", "Schlagerabend"), u"schlager"_qs,
                             u"Olvani Schlager"_qs, true};
        ShowSlot longer = rock().slot;
        longer.timeEnd = u"23:00"_qs;
        const ReminderCheck check = checkAgainstSchedule(
            {rock(), moved}, {longer, slot("Dienstag", "19:30", "21:00", "Schlagerabend")});
        QCOMPARE(check.kept.size(), 1);
        QCOMPARE(check.kept[0].slot.timeEnd, u"23:00"_qs);  // the new end travels along
        QCOMPARE(check.dropped, QList<Reminder>{moved});
    }

    void text() {
        QCOMPARE(rock().text(), u"Gleich auf Olvani Rock: Rock am Montag (20:00)"_qs);
    }

    void fileRoundTripAndDamage() {
        // The two entries differ in the weekly flag alone, so the file has to carry that flag and
        // the order.
        const QList<Reminder> list{rock(true), rock()};
        QCOMPARE(remindersFromJson(remindersToJson(list)), list);
        // Text that is no JSON array gives no list, whereas an array with unusable entries gives a
        // list without them. Callers can thus tell a damaged file from an empty one.
        QCOMPARE(remindersFromJson("{}"), std::nullopt);
        QCOMPARE(remindersFromJson("[1, {\"day\":\"Montag\"}]"), QList<Reminder>{});
        QCOMPARE(remindersFromJson("[{\"day\""), std::nullopt);
    }
};

QTEST_APPLESS_MAIN(TestReminders)
#include "test_reminders.moc"
