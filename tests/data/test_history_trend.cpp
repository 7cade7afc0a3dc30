// Track history and listener trend, recorded by real status polls with the
// clock advanced one poll period between them.
#include "service_fixture.h"

using namespace olvani;
using namespace olvani::testing;
using namespace Qt::StringLiterals;

// Polls a real service with scripted status answers and compares the track history and listener
// trend it keeps. Before each test or data row, init builds a fresh fixture, sets the service
// playing and selects "pop". The poll helper sets the next answer, moves the clock by 15 seconds
// and waits for the refresh, so the expected times are exact without sleeping. History depends on
// playing and on the selected station; the trend grows with successful polls regardless of
// playing.
Q_DECLARE_METATYPE(olvani::testing::ScriptedResponse)

namespace {
// A flat copy of what the tests compare of a TrackPlay, with equality for QTEST and a printable
// form below.
struct Heard {
    QString label;
    qint64 seconds;
    bool operator==(const Heard&) const = default;
};
}  // namespace
Q_DECLARE_METATYPE(QList<Heard>)

namespace QTest {
// Lets Qt Test print both lists when they differ. It frees the returned text with delete[], hence
// qstrdup.
template <>
char* toString(const QList<Heard>& list) {
    QStringList parts;
    for (const Heard& h : list) parts << h.label + u'@' + QString::number(h.seconds);
    return qstrdup(parts.join(u" | "_s).toUtf8().constData());
}
}  // namespace QTest

class TestHistoryTrend : public QObject {
    Q_OBJECT

    // One successful poll, 15 s after the previous one.
    void poll(const ScriptedResponse& response) {
        // The answer and the clock must be set before the refresh, which reads both.
        _f->server.setResponse(statusesPath, response);
        _f->clock = _f->clock.addSecs(15);
        // A failure here is recorded but leaves only this helper; the calling test goes on.
        QVERIFY(finish(_f->service->refresh()));
    }

private slots:
    void init() {
        _f = std::make_unique<ServiceFixture>();
        QVERIFY(_f->setUp());
        _f->service->setIsPlaying(true);
        _f->service->select(u"pop"_s);
    }
    void cleanup() { _f.reset(); }

    void history_data() {
        QTest::addColumn<QList<ScriptedResponse>>("polls");
        QTest::addColumn<QList<Heard>>("expected");  // newest first; seconds heard
        using F = ServiceFixture;
        const auto A = F::track(u"Miles"_s, u"So What"_s);
        const auto B = F::track(u"Nina"_s, u"Sinnerman"_s);
        // The first poll starts the entry at 0 s and the next two extend it by 15 s each, giving
        // 30.
        QTest::newRow("same track grows")
            << QList{A, A, A} << QList<Heard>{{u"Miles – So What"_s, 30}};
        QTest::newRow("case and white space")
            << QList{A, F::track(u"MILES"_s, u"so  what"_s), F::track(u" miles"_s, u"So\tWhat "_s)}
            << QList<Heard>{{u"Miles – So What"_s, 30}};
        QTest::newRow("Unicode white space")
            << QList{A, F::track(u"Miles"_s, u"So\u00a0What"_s),
                     F::track(u"Miles\u3000"_s, u"So\u202f\u2007What"_s)}
            << QList<Heard>{{u"Miles – So What"_s, 30}};
        // Only a repeat of the newest entry extends it; the returning A gets an entry of its own.
        QTest::newRow("A B A") << QList{A, B, A}
                               << QList<Heard>{{u"Miles – So What"_s, 0},
                                               {u"Nina – Sinnerman"_s, 0},
                                               {u"Miles – So What"_s, 0}};
        QTest::newRow("placeholders and addresses skipped")
            << QList{F::track(u"x"_s, u"Unknown"_s), F::track(u"x"_s, u"NULL"_s),
                     F::track({}, {}, u"http://radio/stream"_s), F::track(u"x"_s, u"   "_s)}
            << QList<Heard>{};
        QTest::newRow("stream title when no title")
            << QList{F::track(u"Miles"_s, {}, u"Live Set"_s), F::track({}, {}, u"Nachrichten"_s)}
            << QList<Heard>{{u"Nachrichten"_s, 0}, {u"Miles – Live Set"_s, 0}};
        QTest::newRow("title trimmed, HTTP in capitals is a title")
            << QList{F::track({}, u"  HTTP Song  "_s)} << QList<Heard>{{u"HTTP Song"_s, 0}};
    }
    void history() {
        QFETCH(QList<ScriptedResponse>, polls);
        for (const auto& p : polls) poll(p);
        QList<Heard> got;
        // heardFor counts milliseconds, so dividing by 1000 gives the seconds of the table.
        for (const TrackPlay& t : _f->service->historyOf(u"pop"_s))
            got.append({t.label(), qint64(t.heardFor().count() / 1000)});
        QTEST(got, "expected");
    }

    void nothingRecordedWhileNotPlaying() {
        _f->service->setIsPlaying(false);
        poll(ServiceFixture::track(u"Miles"_s, u"So What"_s));
        poll(ServiceFixture::track(u"Miles"_s, u"So What"_s));
        QVERIFY(_f->service->historyOf(u"pop"_s).isEmpty());
        QCOMPARE(_f->service->trendOf(u"pop"_s).size(), 2);  // the trend does not care
        _f->service->setIsPlaying(true);
        poll(ServiceFixture::track(u"Miles"_s, u"So What"_s));
        QCOMPARE(_f->service->historyOf(u"pop"_s).size(), 1);
        // With no station named, the history is empty rather than that of the selected one.
        QVERIFY(_f->service->historyOf(std::nullopt).isEmpty());
        QVERIFY(_f->service->historyOf(u"rock"_s).isEmpty());
    }

    void onlyTheSelectedStation() {
        _f->service->select(u"rock"_s);
        poll(ServiceFixture::track(u"Miles"_s, u"So What"_s));  // rock has no status
        QVERIFY(_f->service->historyOf(u"pop"_s).isEmpty());
        QVERIFY(_f->service->historyOf(u"rock"_s).isEmpty());
    }

    void historyKeepsTheNewest40() {
        // The 41 titles differ, so each poll adds an entry and the first, "1", drops out.
        for (int i = 1; i <= 41; ++i) poll(ServiceFixture::track({}, QString::number(i)));
        const auto& list = _f->service->historyOf(u"pop"_s);
        QCOMPARE(list.size(), 40);
        QCOMPARE(list.first().title, u"41"_s);
        QCOMPARE(list.last().title, u"2"_s);
    }

    void trendKeepsTheNewest80WithGaps() {
        const QDateTime first = _f->clock.addSecs(15);
        // Pop gets 82 samples with the extra poll below, so 1 and 2 drop out and 3, taken 30 s
        // after the first, leads. Rock gets 81 and ends at poll 81, which is pop's second newest,
        // index 78.
        for (int i = 1; i <= 81; ++i) poll(ServiceFixture::statuses(i, 0));
        poll(ScriptedResponse::json(R"({"pop":{"listeners":500}})"));  // rock: a gap
        const auto& pop = _f->service->trendOf(u"pop"_s);
        QCOMPARE(pop.size(), 80);
        QCOMPARE(pop.first().listeners, 3);
        QCOMPARE(pop.last().listeners, 500);
        QCOMPARE(pop.first().time, first.addSecs(2 * 15));
        const auto& rock = _f->service->trendOf(u"rock"_s);
        QCOMPARE(rock.size(), 80);
        QCOMPARE(rock.last().time, first.addSecs(80 * 15));  // no sample for the last poll
        // All samples of one poll carry the same time.
        QCOMPARE(pop.at(78).time, rock.last().time);
        QVERIFY(_f->service->trendOf(u"never"_s).isEmpty());
    }

    void failedPollRecordsNothing() {
        poll(ServiceFixture::track(u"Miles"_s, u"So What"_s));
        // Must be registered before the poll that logs the warning; an expected message that does
        // not come fails the test.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^statuses error: "_s));
        poll(ScriptedResponse::json("{"));
        poll(ScriptedResponse::json("{}", 503));
        QCOMPARE(_f->service->trendOf(u"pop"_s).size(), 1);
        // The failed polls moved the clock on by 30 s, yet the track's time stays at 0.
        QCOMPARE(_f->service->historyOf(u"pop"_s).constFirst().heardFor().count(), 0);
    }

private:
    std::unique_ptr<ServiceFixture> _f;
};

// The network code needs an event loop, which this main provides without a GUI.
QTEST_GUILESS_MAIN(TestHistoryTrend)
#include "test_history_trend.moc"
