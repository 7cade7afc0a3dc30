// The live radio service against a scripted loopback server: start-up and
// selection, failures of each document, polling and its pause, notifications,
// favourite, schedule questions and disposal.
#include "service_fixture.h"

#include <QRegularExpression>
#include <QSignalSpy>

using namespace olvani;
using namespace Qt::StringLiterals;
using namespace olvani::testing;

// Lets a ScriptedResponse be a column type in the data-driven tests; the macro has to stand
// outside any namespace.
Q_DECLARE_METATYPE(olvani::testing::ScriptedResponse)

namespace {
// The server reads the request and stays silent with the connection open, so a load can only end
// through the client's own time limit.
ScriptedResponse timingOut() {
    ScriptedResponse r;
    r.hang = true;
    return r;
}
// Announces the full length but sends three bytes: of the 12 in [{"id":"z"}] the client gets the
// first 3 and then the close. The body must be longer than that for the cut to happen.
ScriptedResponse dropped(QByteArray body) {
    ScriptedResponse r = ScriptedResponse::json(std::move(body));
    r.dropAfterBodyBytes = 3;
    return r;
}
// Keeps the order of the list, so a comparison with the result checks the order as well as the
// ids.
QStringList idsOf(const QList<Station>& stations) {
    QStringList ids;
    for (const Station& s : stations) ids << s.id;
    return ids;
}
// Arrays nested 100,000 deep and closed again, 200,000 bytes in all. The brackets balance, so a
// refusal of the whole text cannot be blamed on its syntax.
const QByteArray deep = QByteArray(100000, '[') + QByteArray(100000, ']');
}  // namespace

// The tests share one pattern: script the server, attach a spy to changed(), run the call, wait
// for its future with finish(), then compare state and the exact number of notifications. A spy
// attached after a first load counts only what the second one causes.
class TestLiveRadioService : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test function and every data row, so hit counts, stored preferences and
    // the clock never carry over. A failed check here keeps the test itself from running.
    void init() {
        _f = std::make_unique<ServiceFixture>();
        QVERIFY(_f->setUp());
    }
    void cleanup() {
        _f.reset();
        // The handler is set through a static call and does not belong to the fixture object, so
        // it is cleared separately to keep the next test from inheriting it.
        MethodChannel::setNativeHandler(MethodChannel::permissions, {});
    }

    void startLoadsEverythingAndStartsTheTimer() {
        LiveRadioService& s = *_f->service;
        // True from construction on, before start() has been called.
        QVERIFY(s.loading());
        QSignalSpy changed(&s, &LiveRadioService::changed);
        QVERIFY(finish(s.start()));
        QCOMPARE(idsOf(s.stations()), (QStringList{u"remix"_s, u"pop"_s, u"rock"_s, u"klassik"_s}));
        QVERIFY(!s.loading());
        QVERIFY(s.statusesLoaded());
        QCOMPARE(s.selectedId(), OptText(u"pop"_s));  // first available, not first listed
        QCOMPARE(s.selected()->streamUrl, u"http://streams.test/pop"_s);
        QCOMPARE(s.totalListeners(), 19);
        QCOMPARE(s.statusOf(u"pop"_s)->display(), OptText(u"Miles – So What"_s));
        QCOMPARE(s.schedule().size(), 2);
        QVERIFY(s.pollTimerActive());
        QCOMPARE(changed.count(), 3);  // station list, schedule, statuses
        // One poll has run, and each successful poll adds one sample for a station that has a
        // status.
        QCOMPARE(s.trendOf(u"rock"_s).size(), 1);
        QVERIFY(s.historyOf(u"pop"_s).isEmpty());  // nothing is playing
    }

    void startSelection_data() {
        QTest::addColumn<QByteArray>("stations");
        QTest::addColumn<QString>("favourite");  // null: never stored
        QTest::addColumn<QString>("selected");   // null: none
        QTest::addColumn<bool>("selectedKnown");
        const QByteArray mixed =
            R"([{"id":"a","availability":"maintenance"},{"id":"b","availability":"available"}])";
        QTest::newRow("first available") << mixed << QString() << "b" << true;
        QTest::newRow("favourite wins") << mixed << "a"
                                        << "a" << true;
        QTest::newRow("cleared favourite") << mixed << ""
                                           << "b" << true;
        // The stored id stays selected although no station carries it, so selectedId() has a value
        // while selected() is empty.
        QTest::newRow("favourite no longer listed") << mixed << "gone"
                                                    << "gone" << false;
        // The match on availability is exact: "Available" with a capital does not count and y has
        // no value at all, so the choice falls back to the first entry.
        QTest::newRow("none available: first")
            << QByteArray(R"([{"id":"x","availability":"Available"},{"id":"y"}])") << QString()
            << "x" << true;
        QTest::newRow("no stations") << QByteArray("[]") << QString() << QString() << false;
    }
    void startSelection() {
        QFETCH(QByteArray, stations);
        QFETCH(QString, favourite);
        QFETCH(QString, selected);
        _f->server.setResponse(stationsPath, ScriptedResponse::json(stations));
        // Null and empty differ here: a null favourite leaves the key out of the store, an empty
        // one is written. The last check treats both as having no favourite.
        if (!favourite.isNull()) _f->prefs.stored.insert(u"favouriteStation"_s, favourite);
        LiveRadioService& s = *_f->service;
        QVERIFY(finish(s.start()));
        QCOMPARE(s.selectedId(), selected.isNull() ? OptText() : OptText(selected));
        QTEST(s.selected().has_value(), "selectedKnown");
        QCOMPARE(s.favouriteId(), favourite.isEmpty() ? OptText() : OptText(favourite));
    }

    // A station picked while the list was still loading is kept.
    void userSelectionDuringStartIsKept() {
        ScriptedResponse slow =
            ScriptedResponse::json(R"([{"id":"a","availability":"available"}])");
        // Holds the list back long enough for select() to run while the request is still open.
        // Without the pick, start() would choose a; rock is kept even though this list does not
        // contain it.
        slow.delay = 100ms;
        _f->server.setResponse(stationsPath, slow);
        LiveRadioService& s = *_f->service;
        QFuture<void> started = s.start();
        s.select(u"rock"_s);
        QVERIFY(finish(started));
        QCOMPARE(s.selectedId(), OptText(u"rock"_s));
    }

    void stationFailures_data() {
        QTest::addColumn<ScriptedResponse>("response");
        // An error status is passed over silently, whereas a body that cannot be used or a broken
        // transfer has to leave a warning.
        QTest::addColumn<bool>("logged");
        QTest::newRow("status 500") << ScriptedResponse::json("[]", 500) << false;
        QTest::newRow("invalid json") << ScriptedResponse::json("[{") << true;
        QTest::newRow("stations of the wrong kind")
            << ScriptedResponse::json(R"({"stations":"x"})") << true;
        QTest::newRow("a number") << ScriptedResponse::json("17") << true;
        QTest::newRow("time-out") << timingOut() << true;
        QTest::newRow("closed mid-body") << dropped(R"([{"id":"z"}])") << true;
        // Leading blanks are legal JSON and the array is valid, so only the size of 307,202 bytes
        // can make this load fail.
        QTest::newRow("huge body")
            << ScriptedResponse::json(QByteArray(300 * 1024, ' ') + "[]") << true;
        QTest::newRow("deep nesting") << ScriptedResponse::json(deep.left(250000)) << true;
        QTest::newRow("invalid utf-8")
            << ScriptedResponse::json("[{\"id\":\"\xe2\x28\xa1\"}]") << true;
    }
    void stationFailures() {
        QFETCH(ScriptedResponse, response);
        QFETCH(bool, logged);
        LiveRadioService& s = *_f->service;
        // A good load comes first; without its four stations, a kept list could not be told from
        // one that was never filled.
        QVERIFY(finish(s._loadStations()));
        QCOMPARE(s.stations().size(), 4);
        _f->server.setResponse(stationsPath, response);
        QSignalSpy changed(&s, &LiveRadioService::changed);
        // ignoreMessage() is also a demand: the test fails if no such warning appears.
        // failOnWarning() is the reverse. Both have to be set up before the load runs.
        if (logged)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^stations error: .+"_s));
        else
            QTest::failOnWarning(QRegularExpression(u"stations error"_s));
        QVERIFY(finish(s._loadStations()));
        QCOMPARE(s.stations().size(), 4);  // the previous list stays
        QVERIFY(!s.loading());
        // A failed load notifies as well, exactly once.
        QCOMPARE(changed.count(), 1);
    }

    void firstFailedLoadEndsLoading() {
        _f->server.setResponse(stationsPath, ScriptedResponse::json("oops", 502));
        LiveRadioService& s = *_f->service;
        QSignalSpy changed(&s, &LiveRadioService::changed);
        // Calls the station load alone, so the single notification cannot come from the schedule
        // or the statuses.
        QVERIFY(finish(s._loadStations()));
        QVERIFY(!s.loading());
        QVERIFY(s.stations().isEmpty());
        QCOMPARE(changed.count(), 1);
    }

    void statusPollOutcomes_data() {
        QTest::addColumn<ScriptedResponse>("response");
        // The rows fall into three groups. An error status or a top-level value that is not an
        // object changes nothing and stays silent. Unreadable bodies and broken transfers log and
        // notify but keep the old statuses. A valid object replaces them, even when it is empty.
        QTest::addColumn<bool>("notifies");
        QTest::addColumn<bool>("logged");
        QTest::addColumn<qint64>("total");  // after the poll; 19 is the previous state
        QTest::newRow("new statuses") << FixtureStatuses(1, 2) << true << false << qint64(3);
        QTest::newRow("503") << ScriptedResponse::json("{}", 503) << false << false << qint64(19);
        QTest::newRow("array") << ScriptedResponse::json("[]") << false << false << qint64(19);
        QTest::newRow("null") << ScriptedResponse::json("null") << false << false << qint64(19);
        QTest::newRow("invalid json")
            << ScriptedResponse::json("{\"jazz\":") << true << true << qint64(19);
        QTest::newRow("invalid utf-8")
            << ScriptedResponse::json("{\"j\xff\":{}}") << true << true << qint64(19);
        QTest::newRow("deep nesting") << ScriptedResponse::json("{\"a\":" + deep.left(100000) + "}")
                                      << true << true << qint64(19);
        QTest::newRow("time-out") << timingOut() << true << true << qint64(19);
        QTest::newRow("closed mid-body") << dropped("{\"jazz\":{}}") << true << true << qint64(19);
        QTest::newRow("huge body")
            << ScriptedResponse::json("{" + QByteArray(300 * 1024, ' ') + "}") << true << true
            << qint64(19);
        QTest::newRow("empty object: no station has a status")
            << ScriptedResponse::json("{}") << true << false << qint64(0);
    }
    void statusPollOutcomes() {
        QFETCH(ScriptedResponse, response);
        QFETCH(bool, notifies);
        QFETCH(bool, logged);
        LiveRadioService& s = *_f->service;
        // Sets the starting point: 19 listeners and one trend sample for pop.
        QVERIFY(finish(s.refresh()));
        QCOMPARE(s.totalListeners(), 19);
        _f->server.setResponse(statusesPath, response);
        QSignalSpy changed(&s, &LiveRadioService::changed);
        if (logged)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^statuses error: .+"_s));
        else
            QTest::failOnWarning(QRegularExpression(u"statuses error"_s));
        QVERIFY(finish(s.refresh()));
        // The schedule load notifies once in every case; the poll adds one or nothing.
        QCOMPARE(changed.count(), notifies ? 2 : 1);
        QTEST(s.totalListeners(), "total");
        // Only a valid object replaces the statuses. The sample count then depends on pop being in
        // it: new statuses give 2, while the empty object leaves 1 because there is no status to
        // sample.
        const bool replaced = !logged && notifies;
        QCOMPARE(s.trendOf(u"pop"_s).size(), replaced && s.statusOf(u"pop"_s) ? 2 : 1);
    }

    void statusMembersThatAreNotObjects() {
        _f->server.setResponse(
            statusesPath,
            ScriptedResponse::json(
                R"({"pop":{"listeners":"12"},"rock":"offline","x":{"listeners":3.5}})"));
        LiveRadioService& s = *_f->service;
        QVERIFY(finish(s.refresh()));
        // 16 needs the text "12" read as a number and the 3.5 rounded up; cutting off the fraction
        // would give 15.
        QCOMPARE(s.totalListeners(), 16);
        // The key is kept although its value is no object, so containing a station and having a
        // status for it are separate questions.
        QVERIFY(s.statuses().contains(u"rock"_s));
        QVERIFY(!s.statusOf(u"rock"_s));
        QVERIFY(!s.statusOf(std::nullopt));
        QVERIFY(s.trendOf(u"rock"_s).isEmpty());  // no status, no sample
    }

    void pollingPauseAndResume() {
        // Replaces the fixture's service before the reference is taken; a reference to the old one
        // would dangle. The short interval lets several polls fit into the test.
        _f->service = _f->makeService(40ms);
        LiveRadioService& s = *_f->service;
        s.resumePolling();  // not paused: neither polls nor starts a timer
        QVERIFY(!s.pollTimerActive());
        QCOMPARE(_f->server.hits(statusesPath), 0);
        QVERIFY(finish(s.start()));
        QTRY_VERIFY(_f->server.hits(statusesPath) >= 3);

        s.pausePolling();
        QVERIFY(!s.pollTimerActive());
        // Let polls already under way arrive, then no new one may come.
        int paused = -1;
        // A round settles when the count is the same at the end of the previous round, before the
        // 150 ms wait and after it. With 5 left from the last round, 5 and 5 settle it, while 5
        // and 6 store 6 and go round again. The wait spans more than three intervals of 40 ms.
        QVERIFY(QTest::qWaitFor(
            [&] {
                const int before = _f->server.hits(statusesPath);
                QTest::qWait(150);
                const bool settled = before == paused && before == _f->server.hits(statusesPath);
                paused = _f->server.hits(statusesPath);
                return settled;
            },
            5000));
        QTest::qWait(300);
        QCOMPARE(_f->server.hits(statusesPath), paused);
        // Pausing twice must not need two resumes: the single call below has to restart polling.
        s.pausePolling();

        s.resumePolling();
        QVERIFY(s.pollTimerActive());
        // The event loop has not run since the resume, so the server cannot have counted the new
        // poll yet.
        QCOMPARE(_f->server.hits(statusesPath), paused);
        QTRY_VERIFY(_f->server.hits(statusesPath) >= paused + 1);  // polled at once
        QTRY_VERIFY(_f->server.hits(statusesPath) >= paused + 3);  // and by the timer again
    }

    void selectNotifiesOnlyOnChange() {
        LiveRadioService& s = *_f->service;
        QSignalSpy changed(&s, &LiveRadioService::changed);
        // Nothing has been loaded, so select() takes an id without finding it in the station list.
        s.select(u"rock"_s);
        s.select(u"rock"_s);
        QCOMPARE(changed.count(), 1);
        s.select(u"pop"_s);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(_f->prefs.writes, 0);  // the selection is not stored
    }

    void favouriteToggleStoresAndNextStartUsesIt() {
        LiveRadioService& s = *_f->service;
        QVERIFY(finish(s.start()));
        bool notifiedBeforeWrite = false;
        // Each notification overwrites the flag, so it ends up true only if the last one came
        // while nothing had been written: listeners see the new favourite without waiting for the
        // store.
        connect(&s, &LiveRadioService::changed, this,
                [&] { notifiedBeforeWrite = _f->prefs.writes == 0; });
        QVERIFY(finish(s.toggleFavourite(u"rock"_s)));
        QVERIFY(notifiedBeforeWrite);
        QCOMPARE(s.favouriteId(), OptText(u"rock"_s));
        QCOMPARE(_f->prefs.stored.value(u"favouriteStation"_s), u"rock"_s);

        // Drops what this process remembers, so the second service has to read the favourite from
        // the fixture's store.
        LocalPrefs::resetForTesting();
        auto second = _f->makeService();
        QVERIFY(finish(second->start()));
        QCOMPARE(second->selectedId(), OptText(u"rock"_s));

        // Toggling the station that is already the favourite clears it, and the third service then
        // falls back to the first available station.
        QVERIFY(finish(second->toggleFavourite(u"rock"_s)));
        QCOMPARE(second->favouriteId(), OptText());
        QCOMPARE(_f->prefs.stored.value(u"favouriteStation"_s), QString(u""_s));
        LocalPrefs::resetForTesting();
        auto third = _f->makeService();
        QVERIFY(finish(third->start()));
        QCOMPARE(third->selectedId(), OptText(u"pop"_s));
        QCOMPARE(third->favouriteId(), OptText());
    }

    // Without a native side the favourite lives in memory for this process.
    void favouriteWithoutNativeSide() {
        MethodChannel::setNativeHandler(MethodChannel::permissions, {});
        // Comes after the handler is removed, so nothing obtained from the native side is left in
        // memory.
        LocalPrefs::resetForTesting();
        LiveRadioService& s = *_f->service;
        QVERIFY(finish(s.start()));
        QVERIFY(finish(s.toggleFavourite(u"rock"_s)));
        // There is deliberately no reset between the two services, since memory is all that
        // carries the favourite over.
        auto second = _f->makeService();
        QVERIFY(finish(second->start()));
        QCOMPARE(second->selectedId(), OptText(u"rock"_s));
    }

    void schedule_data() {
        QTest::addColumn<ScriptedResponse>("response");
        // 2 is the size of the schedule loaded beforehand, so those rows expect it to be kept;
        // only a valid array replaces it.
        QTest::addColumn<int>("slots");
        QTest::addColumn<bool>("logged");
        QTest::newRow("object instead of array")
            << ScriptedResponse::json(R"({"day":"Montag"})") << 2 << false;
        QTest::newRow("status 404") << ScriptedResponse::json("[]", 404) << 2 << false;
        QTest::newRow("invalid json") << ScriptedResponse::json("[{]") << 2 << true;
        QTest::newRow("time-out") << timingOut() << 2 << true;
        QTest::newRow("new array")
            << ScriptedResponse::json(R"([{"day":"Sonntag"}])") << 1 << false;
    }
    void schedule() {
        QFETCH(ScriptedResponse, response);
        QFETCH(bool, logged);
        LiveRadioService& s = *_f->service;
        QVERIFY(finish(s.refresh()));
        QCOMPARE(s.schedule().size(), 2);
        _f->server.setResponse(schedulePath, response);
        // A poll answered with 503 neither notifies nor logs, so the one notification counted
        // below belongs to the schedule.
        _f->server.setResponse(statusesPath, ScriptedResponse::json("{}", 503));
        QSignalSpy changed(&s, &LiveRadioService::changed);
        if (logged)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^schedule error: .+"_s));
        QVERIFY(finish(s.refresh()));
        QTEST(int(s.schedule().size()), "slots");
        QCOMPARE(changed.count(), 1);  // the schedule load always notifies
    }

    void currentAndNextFollowTheClock() {
        LiveRadioService& s = *_f->service;
        // Before a schedule is loaded there is no current and no next show.
        QVERIFY(!s.currentShow());
        QVERIFY(!s.nextShow());
        QVERIFY(finish(s.refresh()));
        QCOMPARE(s.currentShow()->show, u"Abendjazz"_s);  // Monday 21:30
        QCOMPARE(s.nextShow()->show, u"Frühschicht"_s);
        // The service asks the clock on each call, so moving it is enough and no new load is
        // needed. 21:30 plus 1,800 seconds is exactly the end of the slot, which no longer counts
        // as part of it.
        _f->clock = _f->clock.addSecs(30 * 60);  // 22:00: over
        QVERIFY(!s.currentShow());
        // No slot is left in this week, so the search has to wrap round to Monday's show.
        _f->clock = QDateTime(QDate(2026, 12, 20), QTime(23, 0));  // Sunday night
        QCOMPARE(s.nextShow()->show, u"Abendjazz"_s);
        QCOMPARE(s.nextShow()->timeRange(), u"20:00 – 22:00"_s);
    }

    void disposeEndsNotificationsAndTimers() {
        _f->service = _f->makeService(30ms);
        LiveRadioService& s = *_f->service;
        QFuture<void> started = s.start();
        QSignalSpy changed(&s, &LiveRadioService::changed);
        // Called while the requests of start() are still open; the future must complete all the
        // same.
        s.dispose();
        QVERIFY(finish(started));
        QVERIFY(!s.pollTimerActive());  // a start under way starts no timer afterwards
        QCOMPARE(changed.count(), 0);
        QCOMPARE(s.stations().size(), 4);  // requests under way still update the fields
        // Toggling and selecting still work after disposal, they just no longer notify.
        QVERIFY(finish(s.toggleFavourite(u"pop"_s)));
        s.select(u"rock"_s);
        QCOMPARE(changed.count(), 0);
        const int hits = _f->server.hits(statusesPath);
        // Longer than three intervals of 30 ms, so a timer left running would show up as extra
        // hits.
        QTest::qWait(100);
        QCOMPARE(_f->server.hits(statusesPath), hits);
    }

    void destroyedWhileRequestsAreUnderWay() {
        // The station request never gets an answer, so it is sure to be open when the service is
        // destroyed.
        _f->server.setResponse(stationsPath, timingOut());
        QFuture<void> started = _f->service->start();
        // Gives the requests time to leave; the wait after the reset lets late replies reach the
        // event loop. Getting through both is the whole check, so the future is not waited for.
        QTest::qWait(20);
        _f->service.reset();  // must not crash when the replies end
        QTest::qWait(50);
        Q_UNUSED(started);
    }

private:
    // Static, so the data function can build a row from it; the two counts add up to the expected
    // total, as 1 and 2 give 3.
    static ScriptedResponse FixtureStatuses(qint64 a, qint64 b) {
        return ServiceFixture::statuses(a, b);
    }
    // Created in init() and released in cleanup(). Tests that need another poll interval exchange
    // only the service inside it.
    std::unique_ptr<ServiceFixture> _f;
};

// Runs the tests with an event loop, which sockets and timers need, but without a GUI application.
QTEST_GUILESS_MAIN(TestLiveRadioService)
#include "test_live_radio_service.moc"
