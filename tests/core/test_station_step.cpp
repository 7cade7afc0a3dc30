// Next and Previous through the station list: wrapping around, passing over the
// stations that cannot be played.
#include "core/station_step.h"

#include <QTest>

using namespace olvani;

namespace {

// One letter per station: upper case is available, lower case is not.
QList<Station> stations(const QString& letters) {
    // "AbcD" becomes stations a to d, of which a and d can be played. A row must not repeat a
    // letter, as the id is what marks the place in the list.
    QList<Station> out;
    for (const QChar c : letters) {
        Station s;
        s.id = c.toLower();
        s.name = s.id;
        // Maintenance stands in for the states that cannot be played.
        s.availability = c.isUpper() ? Availability::available : Availability::maintenance;
        out.append(s);
    }
    return out;
}

}  // namespace

class TestStationStep : public QObject {
    Q_OBJECT
private slots:
    void step_data() {
        QTest::addColumn<QString>("list");
        // The dash works as a marker because the stations in the rows are letters; step() turns it
        // into an empty optional.
        QTest::addColumn<QString>("from");  // "-": no station yet
        QTest::addColumn<int>("direction");
        QTest::addColumn<QString>("expected");  // "-": none

        QTest::newRow("next") << "ABC"
                              << "a" << 1 << "b";
        QTest::newRow("previous") << "ABC"
                                  << "b" << -1 << "a";
        QTest::newRow("next wraps to the first") << "ABC"
                                                 << "c" << 1 << "a";
        QTest::newRow("previous wraps to the last") << "ABC"
                                                    << "a" << -1 << "c";
        // From a the step passes b and c, both unavailable, and lands on d.
        QTest::newRow("next skips unavailable ones") << "AbcD"
                                                     << "a" << 1 << "d";
        // From d it passes e and f, reaches the end and goes on at the front with a, so skipping
        // and wrapping have to work in one step.
        QTest::newRow("next wraps past unavailable ones") << "ABCDef"
                                                          << "d" << 1 << "a";
        QTest::newRow("previous wraps past unavailable ones") << "ABCDef"
                                                              << "a" << -1 << "d";
        // The starting station need not be playable itself. Its position still counts, so going
        // back from c gives b.
        QTest::newRow("from an unavailable station") << "aBcD"
                                                     << "c" << -1 << "b";
        // With no starting point, Next begins in front of the list and Previous behind it. Here a
        // is unavailable, so b is the first that fits.
        QTest::newRow("no station yet: next is the first available") << "aBC"
                                                                     << "-" << 1 << "b";
        QTest::newRow("no station yet: previous is the last available") << "ABc"
                                                                        << "-" << -1 << "b";
        // An id that is not in the list is treated like no station, so Next gives the first
        // available one.
        QTest::newRow("a station no longer listed") << "AB"
                                                    << "z" << 1 << "a";
        // The search goes all the way round and may end where it began: c and a are passed over
        // and b comes back, not an empty result.
        QTest::newRow("the only available station is itself") << "aBc"
                                                              << "b" << 1 << "b";
        // The search must stop after one round when nothing can be played, or it would never end.
        QTest::newRow("nothing available") << "abc"
                                           << "a" << 1 << "-";
        // The size is 0 here, so an index taken modulo the size would divide by zero; the empty
        // list has to be handled before that.
        QTest::newRow("empty list") << ""
                                    << "-" << -1 << "-";
    }
    void step() {
        QFETCH(QString, list);
        QFETCH(QString, from);
        QFETCH(int, direction);
        QFETCH(QString, expected);
        const OptText fromId = from == u"-" ? OptText() : OptText(from);
        const OptText want = expected == u"-" ? OptText() : OptText(expected);
        // The list is built afresh for each call, so a row depends on nothing but its own letters,
        // start and direction.
        QCOMPARE(stepStation(stations(list), fromId, direction), want);
        // Stepping leads somewhere exactly when one station is available.
        QCOMPARE(canStepStations(stations(list)), want.has_value());
    }
};

// The step functions get the list and the current id passed in and keep no position of their own
// in these tests, so a core application without a GUI is enough.
QTEST_GUILESS_MAIN(TestStationStep)
#include "test_station_step.moc"
