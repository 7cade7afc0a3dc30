// The requests tab offscreen: the list and its cards, validation errors under
// the fields, the send button pressed twice, the keyboard (Tab order, Enter,
// the focused field scrolled into view), the locked look, and the input kept
// while the shell shows another tab.
#include "ui/main_shell_state.h"
#include "ui/requests/song_request_screen_state.h"
#include "ui_fixture.h"

#include <QtQml/qqmlextensionplugin.h>

// Drives the requests form as a listener would, with synthesized mouse and key events, and
// compares the QML items, the screen's state object and the requests a scripted server received.
// init() builds a new fixture for each test and scripts the list answer before the screen loads,
// because the screen fetches its list by itself. The screen is loaded alone or, in the shell test,
// found inside the whole shell. Either way it ends up in _screen, where the helpers start their
// search, so they work only once it is set.
Q_IMPORT_QML_PLUGIN(OlvaniFMPlugin)

using namespace olvani;
using namespace olvani::testing;
using namespace Qt::StringLiterals;

namespace {

// The list is fetched from and a request is posted to this same path, so answers queued for it are
// used up in the order of the calls: first the POST, then the reload.
const QByteArray requestsPath = "/fm/api/requests";
const QByteArray spotifyPath = "/fm/api/spotify";

// A JSON array of `n` objects in which only entry 0 is approved, so the first two cards differ in
// status colour. The entries carry no createdAt and no message; the card test relies on that for
// its hidden items.
QByteArray requestList(int n) {
    QByteArray list = "[";
    for (int i = 0; i < n; ++i) {
        // The comma goes before each entry but the first, as JSON allows none at the end.
        if (i) list += ',';
        list += R"({"artist":"Artist )" + QByteArray::number(i) +
                R"(","title":"Song","requester":"Jo","status":")" +
                (i == 0 ? "approved" : "pending") + R"("})";
    }
    return list + ']';
}

}  // namespace

class TestSongRequestScreen : public QObject {
    Q_OBJECT

private slots:
    // Runs once, before the first init() builds a fixture.
    void initTestCase() { AudioPlayer::initBackend(); }
    void init();
    void cleanup();

    void listShowsHeaderAndTheFirst25Cards();
    void sendWithBlankFieldsShowsPflichtfeld();
    void doubleClickSendsOnce();
    void keyboardFollowsTheForm();
    void lockedFieldsLookLockedAndAreSkipped();
    void shellKeepsTheInputOnOtherTabs();

private:
    // Read from the screen on each call, so it belongs to the screen now loaded and not to that of
    // an earlier test.
    SongRequestScreenState* state() {
        return qvariant_cast<SongRequestScreenState*>(_screen->property("screenState"));
    }
    // Searches below _screen only. A null result is a valid answer: the list test uses it to show
    // that a card does not exist.
    QQuickItem* item(const QString& name) { return UiFixture::find(_screen, name); }
    // The text input of a RequestField (one line, or the two-line area).
    QQuickItem* input(const QString& field) {
        // The field is a wrapper; the item in its `input` property takes the focus and the text,
        // so focus checks must compare with that one. The field must exist.
        return qvariant_cast<QQuickItem*>(item(field)->property("input"));
    }
    QQuickItem* focused() { return fx->window->activeFocusItem(); }
    void click(QQuickItem* target, bool twice = false) {
        // The centre in scene coordinates, which is what a click on the window expects. The event
        // goes to whatever lies at that point, so the target must be in view.
        const QPointF p = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        if (twice)
            QTest::mouseDClick(fx->window.get(), Qt::LeftButton, Qt::NoModifier, p.toPoint());
        else
            QTest::mouseClick(fx->window.get(), Qt::LeftButton, Qt::NoModifier, p.toPoint());
    }
    // Counts since the fixture was built. The list's GETs go to the same path, so the path's hit
    // count would not do.
    int posts() const {
        int n = 0;
        for (const ReceivedRequest& r : fx->server.requests()) n += r.method == "POST";
        return n;
    }
    // Types `text` as a listener would, key by key.
    void type(const QString& text) {
        // The text travels in the event itself, beside Key_unknown, so letters such as the ü in
        // "Für Oma" need no key code. The events go to the window, so a field must have the focus
        // first.
        for (const QChar c : text) {
            QTest::sendKeyEvent(QTest::Press, fx->window.get(), Qt::Key_unknown, QString(c),
                                Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, fx->window.get(), Qt::Key_unknown, QString(c),
                                Qt::NoModifier);
        }
    }
    // The three mandatory fields, set straight in the state without focus or keys. Message and
    // link may stay empty for a send.
    void fill() {
        state()->artistField()->setText(u"Abba"_s);
        state()->titleField()->setText(u"Waterloo"_s);
        state()->nameField()->setText(u"Jo"_s);
    }

    std::optional<UiFixture> fx;
    // Points into the scene that fx loaded; cleanup() sets it to null along with the fixture.
    QQuickItem* _screen = nullptr;
};

void TestSongRequestScreen::init() {
    fx.emplace();
    QVERIFY(fx->setUp());
    // Must be scripted before the screen loads. With 30 entries the count in the header differs
    // from the number of cards.
    fx->server.setResponse(requestsPath, ScriptedResponse::json(requestList(30)));
    fx->makeSongRequests(std::chrono::milliseconds(10'000));
    // This test loads the shell with a requests tab of its own. A second screen here would fetch
    // the list too and spoil its check for exactly one hit. The string must follow the test's
    // name.
    if (QString::fromLatin1(QTest::currentTestFunction()) == u"shellKeepsTheInputOnOtherTabs")
        return;
    _screen = fx->load("import de.olvani.OlvaniFM\nSongRequestScreen {}\n", {900, 700});
    QVERIFY(_screen);
    // Without this wait the first list load could take an answer that a test queues for its POST.
    QVERIFY(fx->waitFor([this] { return !state()->loading(); }));
}

void TestSongRequestScreen::cleanup() {
    // tearDown() works on the living fixture, so it comes before reset().
    fx->tearDown();
    fx.reset();
    _screen = nullptr;
}

void TestSongRequestScreen::listShowsHeaderAndTheFirst25Cards() {
    QVERIFY(item(u"listCards"_s)->isVisible());
    QVERIFY(!item(u"listLoading"_s)->isVisible());
    // The header counts all 30 requests while cards exist only for the first 25, numbered 0 to 24.
    QCOMPARE(item(u"listHeader"_s)->property("text").toString(), u"Requests (30)"_s);
    QVERIFY(item(u"requestCard_24"_s));
    QVERIFY(!item(u"requestCard_25"_s));
    QQuickItem* first = item(u"requestCard_0"_s);
    QCOMPARE(UiFixture::find(first, u"song"_s)->property("text").toString(), u"Artist 0 - Song"_s);
    // Entry 0 is approved and green, entry 1 pending and orange.
    QCOMPARE(first->property("statusColor").value<QColor>(), QColor(u"#00E676"_s));
    QCOMPARE(item(u"requestCard_1"_s)->property("statusColor").value<QColor>(),
             QColor(u"#FF9800"_s));
    QVERIFY(!UiFixture::find(first, u"time"_s)->isVisible());  // no createdAt: no clock
    QVERIFY(!UiFixture::find(first, u"messageBox"_s)->isVisible());
}

void TestSongRequestScreen::sendWithBlankFieldsShowsPflichtfeld() {
    for (const QString& field : {u"artistField"_s, u"titleField"_s, u"nameField"_s})
        QVERIFY(!UiFixture::find(item(field), u"errorText"_s)->isVisible());
    // One filled field shows that errors are decided field by field: after the press only the two
    // empty mandatory ones have a text.
    state()->artistField()->setText(u"Abba"_s);
    click(item(u"sendButton"_s));
    QCOMPARE(posts(), 0);
    QVERIFY(!UiFixture::find(item(u"artistField"_s), u"errorText"_s)->isVisible());
    for (const QString& field : {u"titleField"_s, u"nameField"_s}) {
        QQuickItem* error = UiFixture::find(item(field), u"errorText"_s);
        QVERIFY(error->isVisible());
        QCOMPARE(error->property("text").toString(), u"Pflichtfeld"_s);
    }
    // Empty as well, but optional.
    QVERIFY(!UiFixture::find(item(u"messageField"_s), u"errorText"_s)->isVisible());
}

void TestSongRequestScreen::doubleClickSendsOnce() {
    ScriptedResponse slow = ScriptedResponse::json(R"({"id":1})", 201);
    // The delay keeps the first send under way while the second press arrives, and leaves time to
    // see the busy indicator.
    slow.delay = std::chrono::milliseconds(300);
    // One answer per request: the 201 goes to the POST, the list of 31 to the reload after it.
    fx->server.setNextResponses(requestsPath, {slow, ScriptedResponse::json(requestList(31))});
    fill();
    QQuickItem* send = item(u"sendButton"_s);
    click(send, true);
    QVERIFY(state()->sending());
    QVERIFY(UiFixture::find(send, u"busyIndicator"_s)->isVisible());
    QVERIFY(fx->waitFor([&] { return !state()->sending(); }));
    // init() served 30, so 31 proves the reload.
    QVERIFY(fx->waitFor([&] { return state()->requestCount() == 31; }));
    QCOMPARE(posts(), 1);
    QCOMPARE(ToastQueue::instance()->text(), u"Song-Request gesendet!"_s);
}

void TestSongRequestScreen::keyboardFollowsTheForm() {
    fx->resize(_screen, {900, 420});  // the form does not fit: focus must scroll
    // From the link field the first Tab must reach the search button, the first name in `order`.
    input(u"spotifyField"_s)->forceActiveFocus(Qt::TabFocusReason);
    const QStringList order{u"spotifySearch"_s, u"artistField"_s,  u"titleField"_s,
                            u"nameField"_s,     u"messageField"_s, u"sendButton"_s};
    auto* scroll = item(u"requestScroll"_s);
    for (const QString& name : order) {
        QTest::keyClick(fx->window.get(), Qt::Key_Tab);
        // Fields pass the focus to their inner input, buttons take it themselves.
        QQuickItem* expected = name.endsWith(u"Field") ? input(name) : item(name);
        QCOMPARE(focused(), expected);
        // In view (the list ends above what floats over the bottom).
        const QRectF r =
            expected->mapRectToScene(QRectF(0, 0, expected->width(), expected->height()));
        // Both rectangles are in scene coordinates, so their edges compare directly at any scroll
        // position.
        const QRectF visible =
            scroll->mapRectToScene(QRectF(0, 0, scroll->width(), scroll->height()));
        QVERIFY2(r.top() >= visible.top() && r.bottom() <= visible.bottom(), qPrintable(name));
    }

    // Typing goes into the state; Enter in a field moves on, in the last field it sends.
    input(u"artistField"_s)->forceActiveFocus(Qt::TabFocusReason);
    type(u"Abba"_s);
    QCOMPARE(state()->artistField()->text(), u"Abba"_s);
    QTest::keyClick(fx->window.get(), Qt::Key_Return);
    QCOMPARE(focused(), input(u"titleField"_s));
    type(u"Waterloo"_s);
    // The keypad's Enter must move on just like Return.
    QTest::keyClick(fx->window.get(), Qt::Key_Enter);
    type(u"Jo"_s);
    QTest::keyClick(fx->window.get(), Qt::Key_Return);
    // Also proves the Enter before: had it stayed in the title, this Return would only have
    // reached the name.
    QCOMPARE(focused(), input(u"messageField"_s));
    type(u"Hallo"_s);
    QTest::keyClick(fx->window.get(), Qt::Key_Return, Qt::ShiftModifier);  // a line break
    type(u"Welt"_s);
    // None of the Return presses so far has sent the form, the one with Shift included.
    QCOMPARE(posts(), 0);
    QCOMPARE(state()->messageField()->text(), u"Hallo\nWelt"_s);
    fx->server.setNextResponses(requestsPath, {ScriptedResponse::json(R"({"id":1})", 201),
                                               ScriptedResponse::json(requestList(31))});
    QTest::keyClick(fx->window.get(), Qt::Key_Return);
    // A POST can reach the server while its answer is still due, so the end of sending is awaited
    // too.
    QVERIFY(fx->waitFor([&] { return posts() == 1 && !state()->sending(); }));
    // In the JSON body the typed line break is a backslash and an n, which the raw string matches
    // literally.
    for (const ReceivedRequest& r : fx->server.requests())
        if (r.method == "POST") QVERIFY(r.body.contains(R"("message":"Hallo\nWelt")"));
}

void TestSongRequestScreen::lockedFieldsLookLockedAndAreSkipped() {
    fx->server.setResponse(spotifyPath,
                           ScriptedResponse::json(R"({"artist":"Rostfrei","title":"Dieselherz"})"));
    QQuickItem* artist = item(u"artistField"_s);
    QVERIFY(!UiFixture::find(artist, u"lock"_s)->isVisible());
    state()->spotifyField()->setText(u"spotify:track:8aJeqZdxuqj7DGWr9EphGP"_s);
    click(item(u"spotifySearch"_s));
    QVERIFY(fx->waitFor([&] { return state()->spotifyLocked(); }));

    QCOMPARE(input(u"artistField"_s)->property("text").toString(), u"Rostfrei"_s);
    QCOMPARE(input(u"titleField"_s)->property("text").toString(), u"Dieselherz"_s);
    QVERIFY(!input(u"artistField"_s)->isEnabled());
    QVERIFY(UiFixture::find(artist, u"lock"_s)->isVisible());
    // `border` is an object of its own on the box, so its colour takes a second property lookup.
    QCOMPARE(UiFixture::find(artist, u"fieldBox"_s)
                 ->property("border")
                 .value<QObject*>()
                 ->property("color")
                 .value<QColor>(),
             QColor(u"#00E676"_s));
    // The link supplies artist and title only; the name stays open.
    QVERIFY(input(u"nameField"_s)->isEnabled());

    // Tab from the search button skips the locked fields.
    item(u"spotifySearch"_s)->forceActiveFocus(Qt::TabFocusReason);
    // Artist and title would come next but are disabled now, so the focus goes on to the name.
    QTest::keyClick(fx->window.get(), Qt::Key_Tab);
    QCOMPARE(focused(), input(u"nameField"_s));

    // Typing into the link unlocks them.
    input(u"spotifyField"_s)->forceActiveFocus(Qt::TabFocusReason);
    // End puts the cursor behind the link and drops any selection, so the "x" extends the link and
    // does not replace it.
    QTest::keyClick(fx->window.get(), Qt::Key_End);
    type(u"x"_s);
    QVERIFY(!state()->spotifyLocked());
    QVERIFY(input(u"artistField"_s)->isEnabled());
    // Unlocking keeps what the link filled in, ready for editing.
    QCOMPARE(input(u"artistField"_s)->property("text").toString(), u"Rostfrei"_s);
}

void TestSongRequestScreen::shellKeepsTheInputOnOtherTabs() {
    LiveRadioConfig config;
    config.apiBaseUrl = config.streamBaseUrl = fx->server.baseUrl();
    // An hour between polls keeps repeated polls out of the test.
    config.pollPeriod = std::chrono::hours(1);
    fx->makeService(config);
    QQuickItem* shell = fx->load("import de.olvani.OlvaniFM\nMainShell {}\n", {1280, 800});
    QVERIFY(shell);
    // From here on the helpers search inside the shell's tab.
    _screen = UiFixture::find(shell, u"requestsTab"_s);
    QVERIFY(_screen);
    // The tab loads its list with the shell, before it is first shown.
    QVERIFY(!_screen->isVisible());
    QVERIFY(fx->waitFor([this] { return state()->requestCount() == 30; }));

    // Ctrl+2 shows the requests tab, Ctrl+1 below leaves it.
    QTest::keyClick(fx->window.get(), Qt::Key_2, Qt::ControlModifier);
    QVERIFY(_screen->isVisible());
    input(u"messageField"_s)->forceActiveFocus(Qt::TabFocusReason);
    type(u"Für Oma"_s);
    QTest::keyClick(fx->window.get(), Qt::Key_1, Qt::ControlModifier);
    QVERIFY(!_screen->isVisible());
    QTest::keyClick(fx->window.get(), Qt::Key_2, Qt::ControlModifier);
    QCOMPARE(input(u"messageField"_s)->property("text").toString(), u"Für Oma"_s);
    QCOMPARE(state()->messageField()->text(), u"Für Oma"_s);
    QCOMPARE(fx->server.hits(requestsPath), 1);  // no reload for showing the tab again
}

QTEST_MAIN(TestSongRequestScreen)
#include "test_song_request_screen.moc"
