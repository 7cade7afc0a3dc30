// The main shell offscreen: tabs kept alive, the mini player row, the
// navigation bar, desktop keys and polling tied to the application lifecycle.
#include "playback/app_lifecycle.h"
#include "ui/main_shell_state.h"
#include "ui/radio/mini_player_bar_state.h"
#include "ui/radio/player_screen_state.h"
#include "ui_fixture.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QSignalSpy>

// Runs the complete shell in an offscreen window against a scripted local server. Each test gets a
// fresh fixture from init(), which makes the service and the song requests before it loads the
// QML. The tests then act through the shell's state object, key presses or clicks, and read the
// result from QML items found by name, from the playback handler and from the server's hit
// counters. Those counters tell a tab that is merely shown again from one that loads its data
// again.
Q_IMPORT_QML_PLUGIN(OlvaniFMPlugin)

using namespace olvani;
using namespace olvani::testing;

class TestMainShell : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the first test; each later init() builds on this backend.
    void initTestCase() { AudioPlayer::initBackend(); }
    void init();
    void cleanup();

    void miniPlayerRowOnlyOnOtherTabs();
    void requestsEndAboveTheMiniPlayer();
    void tabsKeepTheirStateAndKeysSwitchThem();
    void extrasTileHighlightsWeather();
    void lifecyclePausesAndResumesPolling();
    void togglePlayUsesTheVisibleMiniPlayer();
    void spaceOnAFocusedControlPressesIt();
    void tabScrollsTheFocusedItemIntoView();

private:
    // Read anew from the current shell on each call, since init() replaces the shell for each
    // test.
    MainShellState* shell() {
        return qvariant_cast<MainShellState*>(_shell->property("shellState"));
    }
    QQuickItem* radio() { return qvariant_cast<QQuickItem*>(_shell->property("radioTab")); }
    // Looked up by name on each call, so comparing the result with an earlier pointer reveals a
    // bar that was made anew.
    QQuickItem* shellBar() { return UiFixture::find(_shell, QStringLiteral("shellMiniPlayer")); }
    // The card of the pop station exists only after the station list has come from the server and
    // reached the QML, so it marks the shell as filled.
    bool waitForCards() {
        return fx->waitFor([this] { return UiFixture::find(_shell, QStringLiteral("card_pop")); });
    }
    // Clicks the item's centre. The position is converted to scene coordinates because
    // mouseClick() expects a place in the window; nothing is scrolled here, so the item must
    // already be in view and uncovered.
    void click(QQuickItem* item) {
        const QPointF p = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(fx->window.get(), Qt::LeftButton, Qt::NoModifier, p.toPoint());
    }

    // Optional so that init() can build a new fixture and cleanup() can destroy it, leaving no
    // server counts or player state to the next test.
    std::optional<UiFixture> fx;
    // Set by init() and not to be used after cleanup(), which destroys the fixture it was loaded
    // from.
    QQuickItem* _shell = nullptr;
};

// The order matters: the server must be set up before its address goes into the config, and the
// service and song requests are made before the QML that shows them is loaded.
void TestMainShell::init() {
    fx.emplace();
    QVERIFY(fx->setUp());
    LiveRadioConfig config;
    config.apiBaseUrl = fx->server.baseUrl();
    config.streamBaseUrl = fx->server.baseUrl();
    config.stationsTimeout = config.scheduleTimeout = config.statusesTimeout =
        std::chrono::milliseconds(2000);
    // Longer than any test runs, so the periodic timer adds no status request and a rising hit
    // count comes from the action under test.
    config.pollPeriod = std::chrono::hours(1);
    fx->makeService(config);
    // An empty list is scripted before the shell loads; requestsEndAboveTheMiniPlayer() relies on
    // it to see the text for no requests.
    fx->server.setResponse("/fm/api/requests", ScriptedResponse::json("[]"));
    fx->makeSongRequests();
    // The lifecycle object is shared by the whole process. A test that stopped early in the
    // inactive state would otherwise hand a paused lifecycle to the next one.
    AppLifecycle::instance()->simulate(AppLifecycleState::resumed);
    _shell = fx->load("import de.olvani.OlvaniFM\nMainShell {}\n", {1280, 800});
    QVERIFY(_shell);
    QVERIFY(waitForCards());
}

void TestMainShell::cleanup() {
    fx->tearDown();
    fx.reset();
}

void TestMainShell::miniPlayerRowOnlyOnOtherTabs() {
    // A QPointer becomes null when its item is deleted, so the later check of bar alone proves
    // that the item survived the tab changes.
    QPointer<QQuickItem> bar = shellBar();
    QVERIFY(bar);
    QVERIFY(!bar->isVisible());
    for (int tab : {1, 2}) {
        shell()->setTab(tab);
        QCOMPARE(shellBar(), bar.data());  // created once with the shell
        QVERIFY(bar->isVisible());
        // The window is 1280 wide, so a bar that simply filled it would fail this limit.
        QVERIFY(bar->width() <= 1200);
    }
    shell()->setTab(0);
    QVERIFY(bar);
    QVERIFY(!bar->isVisible());
}

// Nothing of the requests tab lies under its mini player, scrolled to the end or not:
// the empty list's text included.
void TestMainShell::requestsEndAboveTheMiniPlayer() {
    shell()->setTab(1);
    QQuickItem* tab = UiFixture::find(_shell, QStringLiteral("requestsTab"));
    auto* scroll = UiFixture::find(tab, QStringLiteral("requestScroll"));
    auto* empty = UiFixture::find(tab, QStringLiteral("listEmpty"));
    // Waits until the empty answer has been shown; measuring earlier would use a text that is not
    // laid out yet.
    QVERIFY(fx->waitFor([&] { return empty->isVisible(); }));  // no requests
    // Bar, list and text have different parents, so their edges are compared in scene coordinates.
    const double barTop = shellBar()->mapToScene(QPointF(0, 0)).y();
    QVERIFY(scroll->mapToScene(QPointF(0, scroll->height())).y() <= barTop);
    // The furthest the list can scroll. Content shorter than the view gives a negative value, for
    // example 500 - 600 = -100, which the next step raises to 0.
    const double end = scroll->property("contentHeight").toDouble() - scroll->height();
    scroll->setProperty("contentY", std::max(0.0, end));
    QVERIFY(empty->mapToScene(QPointF(0, empty->height())).y() <= barTop);
}

void TestMainShell::tabsKeepTheirStateAndKeysSwitchThem() {
    auto* list = UiFixture::find<QQuickItem>(radio(), QStringLiteral("stationList"));
    // A scroll position other than the initial one serves as the mark: a rebuilt radio tab would
    // lose it before the check at the end.
    list->setProperty("contentY", 120);
    auto* nav = UiFixture::find(_shell, QStringLiteral("glassNavBar"));

    // The hidden tabs load their data with the shell; their controls are made when the
    // tab is first shown and kept from then on.
    QVERIFY(fx->waitFor([&] {
        return fx->server.hits("/fm/api/requests") == 1 &&
               fx->server.hits("/fm/api/weather/germany") == 1;
    }));
    // Gives the item a tab's loader has made, or null while it has made none. A missing loader
    // gives null as well, so the loaders' existence is checked first.
    auto body = [&](const char* name) {
        QQuickItem* loader = UiFixture::find(_shell, QString::fromLatin1(name));
        return loader ? qvariant_cast<QQuickItem*>(loader->property("item")) : nullptr;
    };
    QVERIFY(UiFixture::find(_shell, QStringLiteral("requestsBody")) &&
            UiFixture::find(_shell, QStringLiteral("weatherBody")));
    QVERIFY(!body("requestsBody") && !body("weatherBody"));

    // The digit is one higher than the tab index: Ctrl+2 selects tab 1, Ctrl+3 tab 2 and Ctrl+1
    // tab 0.
    QTest::keyClick(fx->window.get(), Qt::Key_2, Qt::ControlModifier);
    QCOMPARE(shell()->tab(), 1);
    QCOMPARE(nav->property("currentIndex").toInt(), 1);
    QVERIFY(!radio()->isVisible());
    QVERIFY(UiFixture::find(_shell, QStringLiteral("requestsTab"))->isVisible());
    QPointer<QQuickItem> requests = body("requestsBody");
    QVERIFY(requests && UiFixture::find(requests, QStringLiteral("artistField")));
    // Showing one tab must not make the controls of another.
    QVERIFY(!body("weatherBody"));
    QTest::keyClick(fx->window.get(), Qt::Key_3, Qt::ControlModifier);
    QCOMPARE(shell()->tab(), 2);
    QPointer<QQuickItem> weather = body("weatherBody");
    QVERIFY(weather && UiFixture::find(weather, QStringLiteral("map")));
    QTest::keyClick(fx->window.get(), Qt::Key_1, Qt::ControlModifier);
    QCOMPARE(shell()->tab(), 0);
    // The same pointers as at the first showing: leaving a tab hides its controls and does not
    // destroy them.
    QCOMPARE(body("requestsBody"), requests.data());
    QCOMPARE(body("weatherBody"), weather.data());
    QCOMPARE(fx->server.hits("/fm/api/requests"), 1);  // shown, not loaded again
    QCOMPARE(list->property("contentY").toDouble(), 120.0);
    QVERIFY(
        UiFixture::find(_shell, QStringLiteral("card_pop")));  // the radio tab was never rebuilt

    // Ctrl+R refreshes the statuses.
    const int polls = fx->server.hits(statusesPath);
    QTest::keyClick(fx->window.get(), Qt::Key_R, Qt::ControlModifier);
    QVERIFY(fx->waitFor([&] { return fx->server.hits(statusesPath) == polls + 1; }));
}

void TestMainShell::extrasTileHighlightsWeather() {
    auto* nav = UiFixture::find(_shell, QStringLiteral("glassNavBar"));
    // Scroll the tile (second row) into view, clear of the navigation bar.
    UiFixture::find(radio(), QStringLiteral("stationList"))->setProperty("contentY", 300);
    click(UiFixture::find(_shell, QStringLiteral("extrasTile")));
    QCOMPARE(shell()->tab(), 2);
    QCOMPARE(nav->property("currentIndex").toInt(), 2);
    // The highlight moves under the third item (after its 300 ms animation).
    auto* highlight = UiFixture::find(nav, QStringLiteral("highlight"));
    // Three items of equal width put the third one's centre at 2.5 widths: a 600 wide bar has
    // items of 200 and that centre at 500.
    const double itemWidth = nav->width() / 3;
    QVERIFY(fx->waitFor(
        [&] { return qAbs(highlight->x() + highlight->width() / 2 - 2.5 * itemWidth) < 0.5; }));
}

void TestMainShell::lifecyclePausesAndResumesPolling() {
    LiveRadioService* service = fx->service;
    // Polling has to run first, or the checks that it stops would pass without proving anything.
    QVERIFY(fx->waitFor([&] { return service->pollTimerActive(); }));
    AppLifecycle::instance()->simulate(AppLifecycleState::inactive);
    // Checked without waiting, so the pause has to take effect within the simulate() call.
    QVERIFY(service->pollingPaused());
    QVERIFY(!service->pollTimerActive());

    const int polls = fx->server.hits(statusesPath);
    AppLifecycle::instance()->simulate(AppLifecycleState::resumed);
    QVERIFY(!service->pollingPaused());
    QVERIFY(service->pollTimerActive());
    QVERIFY(fx->waitFor([&] { return fx->server.hits(statusesPath) == polls + 1; }));
    // The wait above ends at the first new request. This pause gives a surplus second one time to
    // arrive and be counted.
    QTest::qWait(200);
    QCOMPARE(fx->server.hits(statusesPath), polls + 1);  // exactly one immediate poll
}

// What the window's Space does (the desktop tests press it in the real window).
void TestMainShell::togglePlayUsesTheVisibleMiniPlayer() {
    auto* radioBar = qvariant_cast<QQuickItem*>(radio()->property("miniPlayer"));
    auto* radioBarState = qvariant_cast<MiniPlayerBarState*>(radioBar->property("barState"));
    // togglePlay belongs to the QML root, so it is called by name; invokeMethod() returns false if
    // there is no such function.
    QVERIFY(QMetaObject::invokeMethod(_shell, "togglePlay"));
    QVERIFY(fx->handler->wantPlaying);
    QCOMPARE(radioBarState->playState(), PlayState::buffering);

    // With the radio tab hidden, the same call must act through the shell's own bar, and as
    // playing is already wanted it pauses.
    shell()->setTab(1);
    auto* barState = qvariant_cast<MiniPlayerBarState*>(shellBar()->property("barState"));
    QVERIFY(barState->playState() != PlayState::idle);  // it follows the same player
    QVERIFY(QMetaObject::invokeMethod(_shell, "togglePlay"));
    QVERIFY(!fx->handler->wantPlaying);
    QCOMPARE(barState->playState(), PlayState::paused);
}

// Space on a focused control presses that control and leaves playback alone.
void TestMainShell::spaceOnAFocusedControlPressesIt() {
    QQuickItem* heart = UiFixture::find(UiFixture::find(_shell, QStringLiteral("card_rock")),
                                        QStringLiteral("heart"));
    // The Tab reason makes this keyboard focus, as if the user had tabbed to the heart.
    heart->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(fx->window.get(), Qt::Key_Space);
    QVERIFY(fx->waitFor([&] { return fx->service->favouriteId() == u"rock"; }));
    // Had the key also reached the window's play shortcut, playing would be wanted now.
    QVERIFY(!fx->handler->wantPlaying);

    QQuickItem* refresh = UiFixture::find(radio(), QStringLiteral("refresh"));
    refresh->forceActiveFocus(Qt::TabFocusReason);
    const int polls = fx->server.hits(statusesPath);
    QTest::keyClick(fx->window.get(), Qt::Key_Space);
    QVERIFY(fx->waitFor([&] { return fx->server.hits(statusesPath) == polls + 1; }));
    QVERIFY(!fx->handler->wantPlaying);
}

// Tab moves through the cards; the list scrolls so the focused one is in view,
// clear of the navigation bar floating over the list's bottom.
void TestMainShell::tabScrollsTheFocusedItemIntoView() {
    auto* list = UiFixture::find(radio(), QStringLiteral("stationList"));
    auto* nav = UiFixture::find(_shell, QStringLiteral("glassNavBar"));
    // The list starts at the top, so a position above 0 after the focus change can only come from
    // scrolling to the tile.
    QCOMPARE(list->property("contentY").toDouble(), 0.0);
    QQuickItem* tile = UiFixture::find(_shell, QStringLiteral("extrasTile"));
    tile->forceActiveFocus(Qt::TabFocusReason);
    QVERIFY(list->property("contentY").toDouble() > 0);
    const QRectF r = tile->mapRectToScene(QRectF(0, 0, tile->width(), tile->height()));
    const QRectF visible = list->mapRectToScene(QRectF(0, 0, list->width(), list->height()));
    // The lower limit is the navigation bar's top edge, not the list's bottom, because the list
    // continues beneath the bar.
    QVERIFY2(r.top() >= visible.top() && r.bottom() <= nav->mapToScene(QPointF(0, 0)).y(),
             qPrintable(QStringLiteral("tile %1..%2, list top %3, bar top %4")
                            .arg(r.top())
                            .arg(r.bottom())
                            .arg(visible.top())
                            .arg(nav->mapToScene(QPointF(0, 0)).y())));
}

// Supplies main(), which runs the private slots in the order of their declaration.
QTEST_MAIN(TestMainShell)
#include "test_main_shell.moc"
