// The requests tab's state against a scripted loopback server: sending (body,
// outcomes, time-outs, nothing typed lost, one send per press), validation on
// demand, the list and its cards, and resolving a Spotify link.
#include "core/song_requests.h"
#include "core/spotify_link.h"
#include "service_fixture.h"
#include "test_http_server.h"
#include "ui/requests/song_request_screen_state.h"
#include "ui/shared/toast_queue.h"

#include <QSignalSpy>
#include <QTest>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <vector>

// Tests the state object behind the requests form without any QML, against a loopback server that
// plays scripted answers and logs what it received. A typical test scripts an answer, gets a state
// from makeState() or filledState(), starts one action, waits for its future or flag, and then
// compares fields, list, toasts and the server's log. The state takes its clock as a function, so
// relative times come out exact. The toast queue is one instance shared by all tests, so init()
// and cleanup() reset it around each of them. The metatype lets scripted answers be columns of
// QTest's data tables.
Q_DECLARE_METATYPE(olvani::testing::ScriptedResponse)

using namespace olvani;
using namespace olvani::testing;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Listing (GET) and sending (POST) share this path, so queued answers and hit counts cover both;
// requestsTo() tells them apart by method.
const QByteArray requestsPath = "/fm/api/requests";
const QByteArray spotifyPath = "/fm/api/spotify";
// The fixed present for the states and cards. Timestamps are counted back from it, so a text such
// as "vor 1 Min." does not depend on the real clock. It is local time, while the scripted
// timestamps are UTC.
const QDateTime now(QDate(2026, 12, 14), QTime(21, 30));

// `n` requests, newest first, one minute apart; every third approved.
QByteArray requestList(int n) {
    // Explicitly an array, so that no entries give "[]"; a default json value would be written as
    // "null".
    nlohmann::json list = nlohmann::json::array();
    for (int i = 0; i < n; ++i) {
        // The ids count down from `n` to 1, and entry i lies i + 1 minutes before `now`: entry 0
        // at 21:29, entry 1 at 21:28.
        list.push_back({{"id", n - i},
                        {"artist", "Artist " + std::to_string(i)},
                        {"title", "Title " + std::to_string(i)},
                        {"requester", "Jo"},
                        {"status", i % 3 == 0 ? "approved" : "pending"},
                        {"createdAt",
                         now.addSecs(-60 * (i + 1)).toUTC().toString(Qt::ISODate).toStdString()}});
    }
    return QByteArray::fromStdString(list.dump());
}

// A copy taken at the moment a toast is shown, as the queue's text() and tone() move on with the
// next one.
struct Toast {
    QString text;
    ToastQueue::Tone tone;
};

}  // namespace

class TestSongRequestState : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void submitSendsTheFormAsJson();
    void submitOutcomes_data();
    void submitOutcomes();
    void doubleSubmitSendsOnce();
    void validationOnlyOnDemand();
    void listShowsTheFirst25();
    void failedLoadsKeepTheList_data();
    void failedLoadsKeepTheList();
    void emptyListAndPullRefresh();
    void timeTextsFollowTheClockWhileShown();
    void cards_data();
    void cards();
    void resolveSpotify_data();
    void resolveSpotify();
    void editingTheLinkUnlocks();
    void answersAfterTheStateIsGoneAreDropped();

private:
    // A state on a service of its own, which outlives it (as the app's does).
    std::unique_ptr<SongRequestScreenState> makeState(std::chrono::milliseconds timeout = 2s) {
        // One time-out for all three calls: 2 s where an answer is expected, 300 ms in the tests
        // that let the server hang. The caller runs initState() itself, so it can look at the
        // state before the first load.
        SongRequestConfig config;
        config.apiBaseUrl = server->baseUrl();
        config.listTimeout = config.submitTimeout = config.spotifyTimeout = timeout;
        // The state keeps a plain pointer to the service. A growing vector moves the unique_ptrs
        // but not the services they own, so pointers handed out earlier stay valid.
        services.push_back(std::make_unique<SongRequestService>(config));
        return std::make_unique<SongRequestScreenState>(services.back().get(), [] { return now; });
    }
    // A state whose first load has ended, its form filled in.
    std::unique_ptr<SongRequestScreenState> filledState(std::chrono::milliseconds timeout = 2s) {
        auto st = makeState(timeout);
        st->initState();
        // The first load must be over before a test queues answers, or the list's GET could take
        // the one meant for the POST. A load that does not end gives null, so callers check the
        // result first.
        if (!QTest::qWaitFor([&] { return !st->loading(); }, 5000)) return nullptr;
        st->artistField()->setText(u"Abba"_s);
        st->titleField()->setText(u"Waterloo"_s);
        st->nameField()->setText(u"Jo"_s);
        st->messageField()->setText(u"Für Oma"_s);
        st->spotifyField()->setText(u"spotify:track:abc"_s);
        return st;
    }
    // The order is artist, title, name, message, link; expected lists must follow it.
    static QStringList texts(SongRequestScreenState* st) {
        return {st->artistField()->text(), st->titleField()->text(), st->nameField()->text(),
                st->messageField()->text(), st->spotifyField()->text()};
    }
    // Filters by HTTP method and not by path, in the order received. A Spotify lookup is a GET too
    // and appears among the list loads.
    QList<ReceivedRequest> requestsTo(const QByteArray& method) const {
        QList<ReceivedRequest> out;
        for (const ReceivedRequest& r : server->requests())
            if (r.method == method) out << r;
        return out;
    }

    // New for each test, so its log, hit counts and scripted answers start empty.
    std::optional<TestHttpServer> server;
    // Emptied in cleanup(), after the test's local states are gone, so a state made here does not
    // outlive its service.
    std::vector<std::unique_ptr<SongRequestService>> services;
    QList<Toast> toasts;
    QMetaObject::Connection toastWatch;
};

void TestSongRequestState::init() {
    server.emplace();
    QVERIFY(server->listen());
    // The standing answer for this path until a test sets or queues another.
    server->setResponse(requestsPath, ScriptedResponse::json(requestList(2)));
    ToastQueue::instance()->clear();
    toasts.clear();
    // Connected after clear(), so `toasts` holds only what the test itself causes.
    toastWatch = connect(ToastQueue::instance(), &ToastQueue::shown, this, [this] {
        toasts << Toast{ToastQueue::instance()->text(), ToastQueue::instance()->tone()};
    });
    ToastQueue::instance()->setDurationMs(1);  // one after another, quickly
}

void TestSongRequestState::cleanup() {
    // Comes first, so nothing that happens while cleaning up is recorded.
    disconnect(toastWatch);
    ToastQueue::instance()->clear();
    // The queue lives on after the test, and the 1 ms from init() would live on with it.
    ToastQueue::instance()->setDurationMs(4000);
    // The services go while the server they talk to still exists.
    services.clear();
    server.reset();
}

void TestSongRequestState::submitSendsTheFormAsJson() {
    server->setResponse(requestsPath, ScriptedResponse::json(requestList(0)));
    auto st = filledState();
    QVERIFY(st);
    // The space in front and the zero-width space behind must both be gone from the body.
    st->artistField()->setText(u" Abba\u200B"_s);
    st->messageField()->setText(u" \u2060 "_s);  // blank: sent as null
    QVERIFY(finish(st->_submitRequest()));

    const QList<ReceivedRequest> posts = requestsTo("POST");
    QCOMPARE(posts.size(), 1);
    QCOMPARE(posts[0].path, requestsPath);
    QCOMPARE(posts[0].header("content-type"), QByteArray("application/json"));
    // Compared byte by byte, so the order of the keys and the explicit null count too. The link
    // goes out although it was never resolved.
    QCOMPARE(posts[0].body,
             QByteArray(R"({"artist":"Abba","title":"Waterloo","requester":"Jo","message":null,)"
                        R"("spotifyUrl":"spotify:track:abc"})"));
}

void TestSongRequestState::submitOutcomes_data() {
    // Only a 201 is a success. Otherwise an object with a text in `error` shows that text, an
    // object without `error` the general message, and anything else, a number in `error` included,
    // counts as a failed connection.
    QTest::addColumn<ScriptedResponse>("answer");
    QTest::addColumn<QString>("toast");
    QTest::addColumn<ToastQueue::Tone>("tone");
    using Tone = ToastQueue::Tone;
    const QString connection = u"Verbindung fehlgeschlagen"_s;

    QTest::newRow("201") << ScriptedResponse::json(R"({"id":9})", 201)
                         << u"Song-Request gesendet!"_s << Tone::Success;
    QTest::newRow("200 is no success")
        << ScriptedResponse::json(R"({"id":9})", 200) << u"Fehler beim Senden"_s << Tone::Error;
    QTest::newRow("400 with error text")
        << ScriptedResponse::json(R"({"error":"Titel ist zu lang"})", 400) << u"Titel ist zu lang"_s
        << Tone::Error;
    QTest::newRow("503 without error")
        << ScriptedResponse::json(R"({})", 503) << u"Fehler beim Senden"_s << Tone::Error;
    // This answer does arrive, but its body is no JSON, so it ends like a lost connection and not
    // like the 503 with an empty object.
    ScriptedResponse text = ScriptedResponse::json("Internal Server Error", 500);
    text.contentType = "text/plain";
    QTest::newRow("500 plain text") << text << connection << Tone::ConnectionError;
    QTest::newRow("502 empty body")
        << ScriptedResponse::json({}, 502) << connection << Tone::ConnectionError;
    QTest::newRow("error is no text")
        << ScriptedResponse::json(R"({"error":42})", 400) << connection << Tone::ConnectionError;
    // Ended by the 300 ms time-out that submitOutcomes() gives its state.
    ScriptedResponse hang;
    hang.hang = true;
    QTest::newRow("time-out") << hang << connection << Tone::ConnectionError;
    // Only the five bytes {"err arrive. The status 400 is known by then, but the error text must
    // not be shown from a broken body.
    ScriptedResponse cut = ScriptedResponse::json(R"({"error":"abgeschnitten"})", 400);
    cut.dropAfterBodyBytes = 5;
    QTest::newRow("answer cut off") << cut << connection << Tone::ConnectionError;
}

void TestSongRequestState::submitOutcomes() {
    QFETCH(ScriptedResponse, answer);
    QFETCH(QString, toast);
    QFETCH(ToastQueue::Tone, tone);
    server->setResponse(requestsPath, ScriptedResponse::json(requestList(2)));
    auto st = filledState(300ms);
    QVERIFY(st);
    const QStringList before = texts(st.get());
    // The list answers GET; the submission gets the scripted answer.
    server->setNextResponses(requestsPath, {answer, ScriptedResponse::json(requestList(3))});
    // Counted after the first load, so only a reload can raise it.
    const int gets = requestsTo("GET").size();

    QSignalSpy sending(st.get(), &SongRequestScreenState::sendingChanged);
    QFuture<void> done = st->_submitRequest();
    // Must be on as soon as the call returns, before any answer: the flag tells a second press
    // that a send is under way.
    QVERIFY(st->sending());
    QVERIFY(finish(done));
    QVERIFY(!st->sending());
    // Once on and once off, with no flicker between.
    QCOMPARE(sending.size(), 2);
    QTRY_COMPARE(toasts.size(), 1);
    QCOMPARE(toasts[0].text, toast);
    QCOMPARE(toasts[0].tone, tone);

    if (tone == ToastQueue::Tone::Success) {
        // The name stays for the next request; the list reloads and shows the new one.
        QCOMPARE(texts(st.get()), QStringList({{}, {}, u"Jo"_s, {}, {}}));
        QTRY_COMPARE(requestsTo("GET").size(), gets + 1);
        QTRY_COMPARE(st->requestCount(), 3);
    } else {
        QCOMPARE(texts(st.get()), before);  // nothing typed is lost
        // Gives an unwanted reload time to reach the server before the count is compared.
        QTest::qWait(50);
        QCOMPARE(requestsTo("GET").size(), gets);
    }
}

void TestSongRequestState::doubleSubmitSendsOnce() {
    auto st = filledState();
    QVERIFY(st);
    ScriptedResponse slow = ScriptedResponse::json(R"({"id":1})", 201);
    // Holds the first send open well past the second submit().
    slow.delay = 200ms;
    server->setNextResponses(requestsPath, {slow, ScriptedResponse::json(requestList(3))});
    st->submit();
    st->submit();  // the second press while the first is being sent
    QTRY_VERIFY(!st->sending());
    // Time for a stray second POST to arrive before counting.
    QTest::qWait(100);
    QCOMPARE(requestsTo("POST").size(), 1);
}

void TestSongRequestState::validationOnlyOnDemand() {
    auto st = filledState();
    QVERIFY(st);
    // Not an empty string, but a space and a zero-width space still count as blank.
    st->nameField()->setText(u" \u200B"_s);
    st->messageField()->setText({});
    // The future must end even when validation stops the send, or a waiting caller would hang.
    QVERIFY(finish(st->_submitRequest()));
    QCOMPARE(requestsTo("POST").size(), 0);
    QVERIFY(!st->sending());
    QCOMPARE(st->nameField()->errorText(), u"Pflichtfeld"_s);
    QCOMPARE(st->artistField()->errorText(), QString());
    QCOMPARE(st->messageField()->errorText(), QString());  // optional

    // Typing does not validate: the error stays until the next press.
    st->nameField()->setText(u"Jo"_s);
    st->artistField()->setText({});
    // The errors shown are now the reverse of the truth: the name is filled but keeps its error,
    // the artist is empty without one. The next press sets both right.
    QCOMPARE(st->nameField()->errorText(), u"Pflichtfeld"_s);
    QCOMPARE(st->artistField()->errorText(), QString());
    QVERIFY(finish(st->_submitRequest()));
    QCOMPARE(st->nameField()->errorText(), QString());
    QCOMPARE(st->artistField()->errorText(), u"Pflichtfeld"_s);
    QCOMPARE(requestsTo("POST").size(), 0);
    // Missing fields are reported at the fields alone, not by a toast.
    QVERIFY(toasts.isEmpty());
}

void TestSongRequestState::listShowsTheFirst25() {
    ScriptedResponse list = ScriptedResponse::json(requestList(30));
    list.delay = 100ms;
    server->setResponse(requestsPath, list);
    auto st = makeState();
    // Loading even before initState(), so the list does not start out as empty.
    QCOMPARE(st->listArea(), SongRequestScreenState::ListArea::Loading);
    st->initState();
    QTRY_VERIFY(!st->loading());
    QCOMPARE(st->listArea(), SongRequestScreenState::ListArea::List);
    // The header counts all 30 requests, the model holds the first 25, artists 0 to 24.
    QCOMPARE(st->header(), u"Requests (30)"_s);
    QCOMPARE(st->cards()->count(), 25);
    QCOMPARE(st->cards()->rows().first().artist, u"Artist 0"_s);
    QCOMPARE(st->cards()->rows().last().artist, u"Artist 24"_s);
    // Entry 0 was created at 21:29 and the clock says 21:30.
    QCOMPARE(st->cards()->rows().first().timeText, u"vor 1 Min."_s);
    QCOMPARE(st->cards()->rows().first().status, RequestStatus::Kind::Approved);
}

void TestSongRequestState::failedLoadsKeepTheList_data() {
    QTest::addColumn<ScriptedResponse>("answer");
    QTest::newRow("500") << ScriptedResponse::json(R"({"error":"kaputt"})", 500);
    // Valid JSON with a list in it, but the list must be the top-level value.
    QTest::newRow("object instead of array") << ScriptedResponse::json(R"({"requests":[]})");
    QTest::newRow("no JSON") << ScriptedResponse::json("[{");
    ScriptedResponse hang;
    hang.hang = true;
    QTest::newRow("time-out") << hang;
}

void TestSongRequestState::failedLoadsKeepTheList() {
    QFETCH(ScriptedResponse, answer);
    // The short time-out lets the row with the hanging server end soon.
    auto st = makeState(300ms);
    st->initState();
    QTRY_VERIFY(!st->loading());
    QCOMPARE(st->requestCount(), 2);
    // A copy from before the failing load, to compare the content and not just the count.
    const QList<RequestCardRow> rows = st->cards()->rows();

    // Stays in force, so the first load of `fresh` below fails in the same way.
    server->setResponse(requestsPath, answer);
    QVERIFY(finish(st->_loadRequests()));
    QCOMPARE(st->requestCount(), 2);
    QCOMPARE(st->cards()->rows(), rows);

    // A first load that fails ends in the empty state.
    auto fresh = makeState(300ms);
    fresh->initState();
    QTRY_VERIFY(!fresh->loading());
    QCOMPARE(fresh->listArea(), SongRequestScreenState::ListArea::Empty);
    // Failed loads are silent; only the list area shows their result.
    QVERIFY(toasts.isEmpty());
}

void TestSongRequestState::emptyListAndPullRefresh() {
    server->setResponse(requestsPath, ScriptedResponse::json("[]"));
    auto st = makeState();
    st->initState();
    QTRY_VERIFY(!st->loading());
    QCOMPARE(st->listArea(), SongRequestScreenState::ListArea::Empty);

    ScriptedResponse later = ScriptedResponse::json(requestList(1));
    // Leaves time to see the refresh under way.
    later.delay = 100ms;
    server->setResponse(requestsPath, later);
    st->pullRefresh();
    // A refresh has a flag of its own, and the list area keeps its look instead of going back to
    // Loading.
    QVERIFY(st->refreshing());
    QCOMPARE(st->listArea(), SongRequestScreenState::ListArea::Empty);  // until the answer
    QTRY_VERIFY(!st->refreshing());
    QCOMPARE(st->listArea(), SongRequestScreenState::ListArea::List);
    QCOMPARE(st->header(), u"Requests (1)"_s);
}

// "vor 1 Min." does not stay for ever: the texts follow the clock while the tab is shown,
// without a new load, and catch up at once when it shows again.
void TestSongRequestState::timeTextsFollowTheClockWhileShown() {
    // The state's clock reads this variable by reference, so assigning to it moves the time.
    // makeState() would fix the clock at `now`, hence the service and state built here.
    QDateTime clock = now;
    SongRequestConfig config;
    config.apiBaseUrl = server->baseUrl();
    // Declared before the state, so it is destroyed after it.
    SongRequestService service(config);
    SongRequestScreenState st(&service, [&clock] { return clock; });
    // A short tick, so the test need not wait for the normal one.
    st.setClockInterval(20ms);
    st.initState();
    QTRY_VERIFY(!st.loading());
    // Reads through the model's role, as a view would.
    const auto time = [&](int row) {
        return st.cards()->data(st.cards()->index(row), RequestCardModel::TimeTextRole).toString();
    };
    QCOMPARE(time(0), u"vor 1 Min."_s);
    // Starts after the first load, so only changes made by the clock are recorded.
    QSignalSpy changes(st.cards(), &RequestCardModel::dataChanged);

    st.setShown(true);
    // Row 0 was already 1 minute old and row 1 already 2, so five minutes later they read 6 and 7.
    clock = now.addSecs(5 * 60);
    QTRY_COMPARE(time(0), u"vor 6 Min."_s);
    QCOMPARE(time(1), u"vor 7 Min."_s);
    QCOMPARE(server->hits(requestsPath), 1);  // no new load
    // Only the time texts change; the cards stay (no reset, no new delegates).
    for (const QList<QVariant>& change : changes)
        QCOMPARE(change.at(2).value<QList<int>>(), QList<int>{RequestCardModel::TimeTextRole});

    st.setShown(false);  // another tab: the clock does not tick for the cards
    QVERIFY(!st.clockRunning());
    clock = now.addSecs(90 * 60);
    // Three intervals of 20 ms: a clock still running would have changed the text by now.
    QTest::qWait(60);
    QCOMPARE(time(0), u"vor 6 Min."_s);
    st.setShown(true);
    // Compared without waiting, since showing the tab must update the texts at once. The row is 91
    // minutes old, and only whole hours are shown.
    QCOMPARE(time(0), u"vor 1 Std."_s);
}

void TestSongRequestState::cards_data() {
    // Each object holds at most the one key under test, so the rows also cover missing keys.
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<RequestStatus::Kind>("status");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("time");
    using Kind = RequestStatus::Kind;
    QTest::newRow("approved") << QByteArray(R"({"status":"approved"})") << Kind::Approved
                              << u"Genehmigt"_s << QString();
    QTest::newRow("denied") << QByteArray(R"({"status":"denied"})") << Kind::Denied
                            << u"Abgelehnt"_s << QString();
    QTest::newRow("played") << QByteArray(R"({"status":"played"})") << Kind::Played << u"Gespielt"_s
                            << QString();
    QTest::newRow("pending") << QByteArray(R"({"status":"pending"})") << Kind::Pending
                             << u"Ausstehend"_s << QString();
    // A status that is missing, not a text or written in another case falls back to Pending; the
    // match is case-sensitive.
    QTest::newRow("no status") << QByteArray(R"({})") << Kind::Pending << u"Ausstehend"_s
                               << QString();
    QTest::newRow("other case") << QByteArray(R"({"status":"Played"})") << Kind::Pending
                                << u"Ausstehend"_s << QString();
    QTest::newRow("number") << QByteArray(R"({"status":3})") << Kind::Pending << u"Ausstehend"_s
                            << QString();
    // 65 minutes ago, written in UTC as the API writes it.
    const QByteArray utc = now.addSecs(-65 * 60).toUTC().toString(Qt::ISODate).toLatin1();
    // 65 minutes come out as one whole hour. Read as local time, the UTC text would be off by the
    // zone's offset.
    QTest::newRow("UTC time") << QByteArray(R"({"createdAt":")" + utc + R"("})") << Kind::Pending
                              << u"Ausstehend"_s << u"vor 1 Std."_s;
    // A time that cannot be read leaves the text empty, and the card is still built.
    QTest::newRow("unparsable time") << QByteArray(R"({"createdAt":"gestern"})") << Kind::Pending
                                     << u"Ausstehend"_s << QString();
}

void TestSongRequestState::cards() {
    QFETCH(QByteArray, request);
    QFETCH(RequestStatus::Kind, status);
    QFETCH(QString, label);
    QFETCH(QString, time);
    // Straight from JSON to a card, with no server or state between.
    const RequestCardRow row = buildRequestCard(nlohmann::json::parse(request), now);
    QCOMPARE(row.status, status);
    QCOMPARE(row.statusLabel, label);
    QCOMPARE(row.timeText, time);
    // None of the rows has these keys, so they must come out as empty texts.
    QVERIFY(row.artist.isEmpty() && row.requester.isEmpty() && row.message.isEmpty());
}

void TestSongRequestState::resolveSpotify_data() {
    QTest::addColumn<QString>("link");
    QTest::addColumn<ScriptedResponse>("answer");
    // Whether the link gets as far as the server; false means the state stopped it by itself.
    QTest::addColumn<bool>("sent");
    QTest::addColumn<QString>("toast");       // empty: none
    QTest::addColumn<QStringList>("fields");  // artist, title afterwards
    QTest::addColumn<bool>("locked");
    const ScriptedResponse track =
        ScriptedResponse::json(R"({"artist":"Nordlicht Kollektiv","title":"Sternenstaub"})");
    const QString web = u"https://open.spotify.com/track/oHXuH3pWUZSJEfO0jY1TH9"_s;
    // What filledState() typed, expected wherever a lookup must leave the fields alone.
    const QStringList typed{u"Abba"_s, u"Waterloo"_s};
    const QString again = u"Verbindung fehlgeschlagen – bitte erneut versuchen"_s;

    QTest::newRow("web link") << web << track << true
                              << u"Geladen: Nordlicht Kollektiv - Sternenstaub"_s
                              << QStringList{u"Nordlicht Kollektiv"_s, u"Sternenstaub"_s} << true;
    // Blanks around the link are accepted: it is sent trimmed, while the field keeps it as typed.
    QTest::newRow("URI") << u" spotify:track:oHXuH3pWUZSJEfO0jY1TH9 "_s << track << true
                         << u"Geladen: Nordlicht Kollektiv - Sternenstaub"_s
                         << QStringList{u"Nordlicht Kollektiv"_s, u"Sternenstaub"_s} << true;
    // The empty title does not overwrite the typed "Waterloo", yet the lookup counts as a success
    // and locks. The toast shows the title as it came, so it ends after the dash.
    QTest::newRow("empty title fills only the artist")
        << web << ScriptedResponse::json(R"({"artist":"Rostfrei","title":""})") << true
        << u"Geladen: Rostfrei - "_s << QStringList{u"Rostfrei"_s, u"Waterloo"_s} << true;
    // The server would answer with a track here, so a link sent by mistake would show in the
    // fields.
    QTest::newRow("another service")
        << u"https://music.apple.com/de/album/1"_s << track << false
        << u"Bitte gib einen gültigen Spotify-Link ein"_s << typed << false;
    // Counts as no link at all: neither a request nor a toast, unlike a link to another service.
    QTest::newRow("only blanks") << u" \u200B "_s << track << false << QString() << typed << false;
    // With no error text to show, the toast names the status.
    QTest::newRow("404 without body")
        << web << ScriptedResponse::json({}, 404) << true << u"Fehler (404)"_s << typed << false;
    // A link without a scheme, and to an album, still goes out; the refusal and its text come from
    // the server.
    QTest::newRow("400 with error text")
        << u"spotify.com/album/x"_s
        << ScriptedResponse::json(R"({"error":"Das ist kein Spotify-Track-Link."})", 400) << true
        << u"Das ist kein Spotify-Track-Link."_s << typed << false;
    QTest::newRow("200 that is no object")
        << web << ScriptedResponse::json(R"(["Abba"])") << true << again << typed << false;
    // A title of the wrong type is handled like an answer that is no object.
    QTest::newRow("title is no text")
        << web << ScriptedResponse::json(R"({"artist":"Abba","title":1})") << true << again << typed
        << false;
    ScriptedResponse hang;
    hang.hang = true;
    QTest::newRow("time-out") << web << hang << true << again << typed << false;
}

void TestSongRequestState::resolveSpotify() {
    QFETCH(QString, link);
    QFETCH(ScriptedResponse, answer);
    QFETCH(bool, sent);
    QFETCH(QString, toast);
    QFETCH(QStringList, fields);
    QFETCH(bool, locked);
    server->setResponse(spotifyPath, answer);
    auto st = filledState(300ms);
    QVERIFY(st);
    st->spotifyField()->setText(link);

    QFuture<void> done = st->_resolveSpotify();
    // Turns on before the call returns, and only if a request goes out.
    QCOMPARE(st->resolving(), sent);
    QVERIFY(finish(done));
    QVERIFY(!st->resolving());
    // Counts since the server started, so it also shows that setting the link's text alone looks
    // nothing up.
    QCOMPARE(server->hits(spotifyPath), sent ? 1 : 0);
    if (sent) {
        // The list was loaded in filledState(), so the last GET is the lookup.
        const QByteArray path = requestsTo("GET").last().path;
        // Trimmed first, then encoded, so the whole link travels as one query value.
        QCOMPARE(path, "/fm/api/spotify?url=" + formEncode(trimBlank(link)));
    }
    QTRY_COMPARE(toasts.size(), toast.isEmpty() ? 0 : 1);
    if (!toast.isEmpty()) QCOMPARE(toasts[0].text, toast);
    QCOMPARE(QStringList({st->artistField()->text(), st->titleField()->text()}), fields);
    QCOMPARE(st->spotifyLocked(), locked);
    QCOMPARE(st->spotifyField()->text(), link);  // the link is sent with the request as typed
}

void TestSongRequestState::editingTheLinkUnlocks() {
    server->setResponse(spotifyPath,
                        ScriptedResponse::json(R"({"artist":"Rostfrei","title":"Dieselherz"})"));
    auto st = filledState();
    QVERIFY(st);
    QVERIFY(finish(st->_resolveSpotify()));
    QVERIFY(st->spotifyLocked());

    // One more character is enough to unlock; artist and title keep what the lookup filled in.
    st->spotifyField()->setText(st->spotifyField()->text() + u"x");
    QVERIFY(!st->spotifyLocked());
    QCOMPARE(st->artistField()->text(), u"Rostfrei"_s);
    QCOMPARE(st->titleField()->text(), u"Dieselherz"_s);

    // Locked again, then sent: the form is cleared and unlocked.
    QVERIFY(finish(st->_resolveSpotify()));
    QVERIFY(st->spotifyLocked());
    // The first answer is for the POST, the second for the reload after it.
    server->setNextResponses(requestsPath, {ScriptedResponse::json(R"({"id":3})", 201),
                                            ScriptedResponse::json(requestList(3))});
    QVERIFY(finish(st->_submitRequest()));
    // Were the lock to stay, the emptied artist and title could not be typed in for the next
    // request.
    QVERIFY(!st->spotifyLocked());
    QCOMPARE(texts(st.get()), QStringList({{}, {}, u"Jo"_s, {}, {}}));
}

void TestSongRequestState::answersAfterTheStateIsGoneAreDropped() {
    ScriptedResponse slow = ScriptedResponse::json(R"({"id":1})", 201);
    slow.delay = 150ms;
    auto st = filledState();
    QVERIFY(st);
    // Set only after filledState(), whose first load still needs a proper list.
    server->setResponse(requestsPath, slow);
    server->setResponse(spotifyPath, slow);
    st->submit();
    st->resolveSpotify();
    // Destroys the state with both requests under way. Its service lives on in `services`, so the
    // answers still have somewhere to arrive.
    st.reset();
    // Well past the 150 ms of both answers, so a late toast would be recorded by now.
    QTest::qWait(400);
    QVERIFY(toasts.isEmpty());
}

QTEST_MAIN(TestSongRequestState)
#include "test_song_request_state.moc"
