// The radio tab offscreen against the service on a loopback server and a real
// audio handler playing a loopback stream into a fake sink.
#include "ui/app_state.h"
#include "ui/radio/player_screen_state.h"
#include "ui/shared/painted_item.h"
#include "ui_fixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <QtQml/qqmlextensionplugin.h>
#include <QSignalSpy>

// Loads the radio tab into an offscreen window and follows data from scripted server replies
// through the service and the audio handler to the cards, badges, blocks and banner on screen.
// Server replies, the clock and the globals that shape the first view are set before the screen is
// loaded, because loading goes with making the service. The station list arrives later, so tests
// wait for the cards before they use them, and they wait for the live count when they need the
// result of a poll. A check that directly follows a click without a wait demands that the change
// is immediate.
Q_IMPORT_QML_PLUGIN(OlvaniFMPlugin)

using namespace olvani;
using namespace olvani::testing;

// Lets PlayState be stored in a QVariant, which the test table's addColumn and QFETCH need. The
// macro has to stand outside every namespace.
Q_DECLARE_METATYPE(olvani::PlayState)

namespace {

const QByteArray kScreen = "import de.olvani.OlvaniFM\nPlayerScreen {}\n";

// A network of `count` stations "s0", "s1", …, every one on `streamUrl`.
QByteArray manyStations(int count, const QString& streamUrl) {
    // Ids count from 0, so 300 stations end at "s299". Each station gets its own path below
    // streamUrl, such as ".../s12".
    QJsonArray list;
    for (int i = 0; i < count; ++i) {
        const QString id = QStringLiteral("s") + QString::number(i);
        list.append(QJsonObject{{QStringLiteral("id"), id},
                                {QStringLiteral("name"), QString(QStringLiteral("Olvani ") + id)},
                                {QStringLiteral("genre"), QStringLiteral("Pop")},
                                {QStringLiteral("availability"), QStringLiteral("available")},
                                {QStringLiteral("streamUrl"), QString(streamUrl + u'/' + id)}});
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("stations"), list}}).toJson();
}

// The station cards that exist now, by station id.
QHash<QString, QPointer<QQuickItem>> cardsIn(QQuickItem* root) {
    // Walks the tree of visual children with a list instead of recursion; the order does not
    // matter, as the result is a hash. The QPointer values turn null when a card is destroyed,
    // which is how the long-list test tells a kept card from one made again.
    QHash<QString, QPointer<QQuickItem>> out;
    QList<QQuickItem*> pending{root};
    while (!pending.isEmpty()) {
        QQuickItem* item = pending.takeLast();
        const QString name = item->objectName();
        // Cuts off the five characters of "card_", so "card_s12" is stored under "s12".
        if (name.startsWith(QStringLiteral("card_"))) out.insert(name.mid(5), item);
        pending << item->childItems();
    }
    return out;
}

}  // namespace

// The slots below run one after the other, each on its own fixture and screen. _screen is set by
// loading, and card(), cardValue() and state() depend on it.
class TestPlayerScreen : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { AudioPlayer::initBackend(); }
    void init();
    void cleanup() {
        fx->tearDown();
        fx.reset();
    }

    void showsLoadingBadgesUntilTheFirstPoll();
    void gridColumnsFollowTheWidth_data();
    void gridColumnsFollowTheWidth();
    void cardShowsItsRow();
    void playingLightsHeaderBadgeAndRecordsHistory();
    void desktopPlayStartsTheSelectedStation();
    void heartTogglesFavouriteWithoutPlaying();
    void unavailableStationOnlyToasts();
    void pauseWhileConnectingShowsTheCardIdle_data();
    void pauseWhileConnectingShowsTheCardIdle();
    void errorBlockRetriesTheStationList();
    void scheduleBlockShowsOnAirAndNext_data();
    void scheduleBlockShowsOnAirAndNext();
    void extrasTileAndAudioStatusBanner();
    void longListHasCardsOnlyAroundTheViewport();

private:
    QQuickItem* loadScreen(QSize size = {1280, 800});
    // Null while no card exists for the id. In a long list that is normal for stations far from
    // the viewport.
    QQuickItem* card(const QString& id) {
        return UiFixture::find(_screen, QStringLiteral("card_") + id);
    }
    QVariant cardValue(const QString& id, const char* child, const char* property);
    PlayerScreenState* state() {
        return qvariant_cast<PlayerScreenState*>(_screen->property("screenState"));
    }
    void click(QQuickItem* item);
    // Waits for the card of "pop", so it fits only station lists that contain this id; the long
    // list waits for "s0" instead. On a timeout it logs the area shown, the row count and the
    // service's state, to tell a failed load from a slow one.
    bool waitForCards() {
        const bool ok = fx->waitFor([this] { return card(QStringLiteral("pop")) != nullptr; });
        if (!ok)
            qWarning() << "no cards:" << int(state()->stationArea()) << state()->cards()->count()
                       << fx->service->stations().size() << fx->service->loading();
        return ok;
    }

    std::optional<UiFixture> fx;
    QQuickItem* _screen = nullptr;
};

void TestPlayerScreen::init() {
    fx.emplace();
    QVERIFY(fx->setUp());
}

// The service is made before the screen. Replies that the first load must see have to be scripted
// before this call.
QQuickItem* TestPlayerScreen::loadScreen(QSize size) {
    fx->makeService();
    _screen = fx->load(kScreen, size);
    return _screen;
}

// Reads a property of a named child, or of the card itself when child is null. A missing card or
// child gives an invalid QVariant, so the caller's comparison fails without a null pointer being
// followed.
QVariant TestPlayerScreen::cardValue(const QString& id, const char* child, const char* property) {
    QQuickItem* c = card(id);
    if (!c) return {};
    QObject* target = child ? UiFixture::find<QObject>(c, QString::fromUtf8(child)) : c;
    return target ? target->property(property) : QVariant();
}

void TestPlayerScreen::click(QQuickItem* item) {
    // QVERIFY leaves only this helper: the test is marked as failed, but its function goes on
    // after the call.
    QVERIFY(item);
    const QPointF p = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(fx->window.get(), Qt::LeftButton, Qt::NoModifier, p.toPoint());
}

void TestPlayerScreen::showsLoadingBadgesUntilTheFirstPoll() {
    // An empty reply held back for 600 ms leaves a span in which the stations are there but no
    // poll has finished.
    ScriptedResponse none = ScriptedResponse::json("{}");
    none.delay = std::chrono::milliseconds(600);
    fx->server.setResponse(statusesPath, none);
    QVERIFY(loadScreen());
    QVERIFY(waitForCards());

    auto* liveCount = UiFixture::find(_screen, QStringLiteral("liveCount"));
    QVERIFY(liveCount);
    QCOMPARE(cardValue(QStringLiteral("pop"), "badge", "text").toString(), QStringLiteral("LADE…"));
    QCOMPARE(cardValue(QStringLiteral("rock"), "badge", "text").toString(),
             QStringLiteral("LADE…"));
    // These two get their badge from the station list alone, so they do not show the loading text
    // while the poll is pending.
    QCOMPARE(cardValue(QStringLiteral("klassik"), "badge", "text").toString(),
             QStringLiteral("WARTUNG"));
    QCOMPARE(cardValue(QStringLiteral("remix"), "badge", "text").toString(),
             QStringLiteral("BALD"));
    QVERIFY(!liveCount->isVisible());

    // The count appears with the first finished poll; other tests use it as the sign that poll
    // data are in.
    QVERIFY(fx->waitFor([&] { return liveCount->isVisible(); }));
    // The empty reply reports no station as live, so the count is 0 of 4 and "pop" changes from
    // loading to not live.
    QCOMPARE(liveCount->property("text").toString(), QStringLiteral("0/4 live"));
    QCOMPARE(cardValue(QStringLiteral("pop"), "badge", "text").toString(),
             QStringLiteral("NICHT LIVE"));
}

void TestPlayerScreen::gridColumnsFollowTheWidth_data() {
    QTest::addColumn<int>("listWidth");
    QTest::addColumn<int>("columns");
    // The rows stand on both sides of each limit: four columns from 1050 px, three from 700, and
    // two below that, even at 328, which is a window of 360 px.
    QTest::newRow("1050") << 1050 << 4;
    QTest::newRow("1049") << 1049 << 3;
    QTest::newRow("700") << 700 << 3;
    QTest::newRow("699") << 699 << 2;
    QTest::newRow("narrow window") << 328 << 2;
}

void TestPlayerScreen::gridColumnsFollowTheWidth() {
    QFETCH(int, listWidth);
    QFETCH(int, columns);
    QVERIFY(loadScreen({listWidth + 32, 800}));  // the list keeps 16 px free on each side
    QVERIFY(waitForCards());
    auto* grid = UiFixture::find(_screen, QStringLiteral("stationGrid"));
    QCOMPARE(grid->width(), double(listWidth));
    QCOMPARE(grid->property("columns").toInt(), columns);
    QQuickItem* c = card(QStringLiteral("pop"));
    // Width to height is 0.74 at each column count; the tolerance takes up the rounding of the
    // division.
    QVERIFY(qAbs(c->width() / c->height() - 0.74) < 1e-6);
    // All four cards and the extras tile are laid out in rows of `columns`.
    auto* tile = UiFixture::find(_screen, QStringLiteral("extrasTile"));
    // The tile follows four cards, so it has index 4 and its row is 4 / columns: row 1 with four
    // or three columns, row 2 with two. Dividing by the card height alone works because the gaps
    // between rows add far less than one card, and int() drops that rest.
    QCOMPARE(int(tile->y() / c->height()), 4 / columns);
}

// The card's values are a plain table (test_station_card); here one card shows them.
void TestPlayerScreen::cardShowsItsRow() {
    QVERIFY(loadScreen());
    QVERIFY(waitForCards());
    auto* liveCount = UiFixture::find(_screen, QStringLiteral("liveCount"));
    // The values below come from the poll, so the station list alone is not enough.
    QVERIFY(fx->waitFor([&] { return liveCount->isVisible(); }));
    QCOMPARE(liveCount->property("text").toString(), QStringLiteral("3/4 live"));

    const QString pop = QStringLiteral("pop");
    QCOMPARE(cardValue(pop, "badge", "text").toString(), QStringLiteral("LIVE · 12"));
    QCOMPARE(cardValue(pop, "line1", "text").toString(), QStringLiteral("Miles – So What"));
    QCOMPARE(cardValue(pop, "line2", "text").toString(), QStringLiteral("Miles"));
    QCOMPARE(cardValue(pop, "art", "artOpacity").toDouble(), 1.0);
    QCOMPARE(cardValue(pop, "actionChip", "icon").toString(), QStringLiteral("play_arrow"));
    QCOMPARE(cardValue(QStringLiteral("klassik"), "line1", "color").value<QColor>(),
             QColor(0xFFFF9800));
}

void TestPlayerScreen::playingLightsHeaderBadgeAndRecordsHistory() {
    QVERIFY(loadScreen());
    QVERIFY(waitForCards());
    auto* liveCount = UiFixture::find(_screen, QStringLiteral("liveCount"));
    QVERIFY(fx->waitFor([&] { return liveCount->isVisible(); }));
    auto* badge = UiFixture::find(_screen, QStringLiteral("headerBadge"));
    QVERIFY(!badge->isVisible());

    click(card(QStringLiteral("pop")));
    // Connecting: the card is active at once, the header badge waits for playback.
    QCOMPARE(state()->playState(), PlayState::buffering);
    // Checked without a wait: the tap passes through the service to the handler before the click
    // returns.
    QVERIFY(fx->handler->wantPlaying);
    QCOMPARE(fx->service->selectedId(), OptText(QStringLiteral("pop")));
    QCOMPARE(cardValue(QStringLiteral("pop"), "actionChip", "icon").toString(),
             QStringLiteral("pause"));
    QVERIFY(cardValue(QStringLiteral("pop"), "activeLabel", "visible").toBool());
    QVERIFY(!badge->isVisible());

    QVERIFY(fx->waitFor([&] { return state()->playing(); }));
    QVERIFY(badge->isVisible());
    // The header has a count of its own, not the 12 listeners that the card of "pop" shows.
    QCOMPARE(badge->property("text").toString(), QStringLiteral("LIVE · 19"));

    // While playing, a poll records the track; the block shows it with its age.
    auto* history = UiFixture::find(_screen, QStringLiteral("historyBlock"));
    QVERIFY(!history->isVisible());
    // Polls by hand, now that audio plays, since the history stayed empty until a poll found a
    // track during playback.
    QVERIFY(finish(fx->service->refresh()));
    QVERIFY(fx->waitFor([&] { return history->isVisible(); }));
    // Every notification passes the selected station's track on to the media item.
    QCOMPARE(fx->handler->mediaItem()->title, QStringLiteral("So What"));
    QCOMPARE(fx->handler->mediaItem()->artist, QStringLiteral("Miles · Olvani Pop · Olvani FM"));
    const QVariantList entries = state()->history();
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries[0].toMap().value(QStringLiteral("label")).toString(),
             QStringLiteral("Miles – So What"));
    QCOMPARE(entries[0].toMap().value(QStringLiteral("heard")).toString(),
             QStringLiteral("vor 0s entdeckt"));

    // The spy has to exist before copyTrack(), because the toast is counted immediately after that
    // call.
    QSignalSpy toasts(ToastQueue::instance(), &ToastQueue::shown);
    state()->copyTrack(entries[0].toMap().value(QStringLiteral("shareText")).toString());
    QCOMPARE(toasts.size(), 1);
    QCOMPARE(toasts[0][0].toString(), QStringLiteral("Titel kopiert – jetzt einfügen und teilen"));
    QCOMPARE(ToastQueue::instance()->tone(), ToastQueue::Tone::Success);
    // The clipboard must hold the entry's shareText unchanged; the toast alone would not prove
    // that anything was copied.
    QCOMPARE(QGuiApplication::clipboard()->text(),
             entries[0].toMap().value(QStringLiteral("shareText")).toString());
}

// The desktop's Play (media key, MPRIS) before any station was played starts
// the selected one, as a tap on its card would.
void TestPlayerScreen::desktopPlayStartsTheSelectedStation() {
    QVERIFY(loadScreen());
    QVERIFY(waitForCards());
    // The handler has no station of its own yet, so the play() below can only take one from the
    // selection.
    QVERIFY(!fx->handler->station());
    fx->handler->play();
    QCOMPARE(state()->playState(), PlayState::buffering);
    QVERIFY(fx->waitFor([&] { return state()->playing(); }));
    QCOMPARE(fx->handler->station()->id, QStringLiteral("pop"));
}

void TestPlayerScreen::heartTogglesFavouriteWithoutPlaying() {
    QVERIFY(loadScreen());
    QVERIFY(waitForCards());
    // The pointer is kept over both clicks, so the test also relies on the card staying the same
    // item when the favourite changes.
    QQuickItem* heart = UiFixture::find(card(QStringLiteral("rock")), QStringLiteral("heart"));
    QCOMPARE(heart->property("icon").toString(), QStringLiteral("favorite_border"));

    click(heart);
    // Waits for the stored value, since the preference is not expected to be written by the time
    // the click returns.
    QVERIFY(fx->waitFor(
        [&] { return fx->prefs.stored.value(QStringLiteral("favouriteStation")) == u"rock"; }));
    QCOMPARE(fx->service->favouriteId(), OptText(QStringLiteral("rock")));
    QCOMPARE(heart->property("icon").toString(), QStringLiteral("favorite"));
    QVERIFY(heart->property("checked").toBool());
    // The heart lies on the card, so these checks show that its click did not also count as a tap
    // on the card.
    QCOMPARE(state()->playState(), PlayState::idle);
    QVERIFY(!fx->handler->wantPlaying);
    QCOMPARE(fx->service->selectedId(), OptText(QStringLiteral("pop")));  // the first playable one

    click(heart);
    // A second click on the same heart clears the favourite altogether; favouriteId() is then an
    // empty optional.
    QVERIFY(fx->waitFor([&] { return !fx->service->favouriteId(); }));
    QCOMPARE(heart->property("icon").toString(), QStringLiteral("favorite_border"));
}

void TestPlayerScreen::unavailableStationOnlyToasts() {
    QVERIFY(loadScreen());
    QVERIFY(waitForCards());
    QSignalSpy toasts(ToastQueue::instance(), &ToastQueue::shown);
    click(card(QStringLiteral("remix")));
    click(card(QStringLiteral("klassik")));
    QCOMPARE(toasts.size(), 1);  // the second waits until the first is gone
    QCOMPARE(ToastQueue::instance()->text(),
             QStringLiteral("Olvani Remix ist gerade nicht verfügbar – schau später wieder rein."));
    QCOMPARE(ToastQueue::instance()->pending(), 1);
    // Neither tap may move the selection, which stays on the station chosen at load.
    QCOMPARE(fx->service->selectedId(), OptText(QStringLiteral("pop")));
    QVERIFY(!fx->handler->wantPlaying);
    QCOMPARE(state()->playState(), PlayState::idle);
}

void TestPlayerScreen::pauseWhileConnectingShowsTheCardIdle_data() {
    QTest::addColumn<bool>("fromDesktop");
    QTest::addColumn<PlayState>("shown");
    // The two ways to pause end in different states: the bar's button shows paused, while the
    // handler's own pause leaves the player's idle. Card and icon have to look the same in both
    // rows.
    QTest::newRow("the mini player's button") << false << PlayState::paused;
    QTest::newRow("the desktop's Pause") << true << PlayState::idle;
}

// The stream's source is gone (Icecast answers 404): the player is idle, waiting out the
// back-off, while the listener wants it. A pause from the radio tab's mini player, or from
// the desktop's media controls (the handler's own pause), shows everywhere at once: no
// player event follows an idle player's pause.
void TestPlayerScreen::pauseWhileConnectingShowsTheCardIdle() {
    QFETCH(bool, fromDesktop);
    QFETCH(PlayState, shown);
    // Takes the fixture's station list and redirects only the stream of "pop" to the test server,
    // where the path answers 404. The address is replaced as text, so it must be spelled exactly
    // as in the document. Both replies are set before loadScreen(), or the first load would still
    // see the working stream.
    QByteArray stations = fx->stationsDocument();
    const QByteArray gone = fx->server.baseUrl().toUtf8() + "/pop";
    stations.replace((fx->stream->url({}) + u"/pop").toUtf8(), gone);
    fx->server.setResponse(stationsPath, ScriptedResponse::json(stations));
    fx->server.setResponse("/pop", ScriptedResponse::json("", 404));
    QVERIFY(loadScreen());
    QVERIFY(waitForCards());
    const QString pop = QStringLiteral("pop");
    click(card(pop));
    // The timer may not exist before the first failed attempt, hence the null check ahead of
    // isActive().
    QVERIFY(fx->waitFor([&] {
        return fx->handler->reconnectTimer() && fx->handler->reconnectTimer()->isActive();
    }));
    // Shows the mixed state the test needs: the player is idle, yet the card is still framed as
    // active because the listener wants playback.
    QCOMPARE(fx->handler->player()->processingState(), ProcessingState::idle);
    QCOMPARE(cardValue(pop, nullptr, "frame").toInt(), int(CardFrame::Kind::Active));

    // The bar is reached through the screen's miniPlayer property. Of its second line only the
    // beginning is compared, since the text goes on with the time left until the next attempt.
    auto* bar = qvariant_cast<QQuickItem*>(_screen->property("miniPlayer"));
    // The bar says that it waits to try again.
    QVERIFY(UiFixture::find(bar, QStringLiteral("line2"))
                ->property("text")
                .toString()
                .startsWith(u"Keine Verbindung zum Sender – neuer Versuch in "));
    if (fromDesktop)
        fx->handler->pause();
    else
        click(UiFixture::find(bar, QStringLiteral("play")));
    // No wait here or in the checks that follow: the pause must show without any event from the
    // player.
    QVERIFY(!fx->handler->wantPlaying);
    QCOMPARE(state()->playState(), shown);
    QCOMPARE(UiFixture::find(bar, QStringLiteral("playIcon"))->property("name").toString(),
             QStringLiteral("play_arrow"));
    // Selected, not Active: "pop" remains the chosen station, but nobody wants it to play any
    // more.
    QCOMPARE(cardValue(pop, nullptr, "frame").toInt(), int(CardFrame::Kind::Selected));
    QCOMPARE(cardValue(pop, "actionChip", "icon").toString(), QStringLiteral("play_arrow"));
    QVERIFY(cardValue(pop, "activeLabel", "visible").toBool());
    // Gives late events time to arrive, then looks again: nothing may turn the card active after
    // the pause.
    QTest::qWait(300);
    QCOMPARE(cardValue(pop, nullptr, "frame").toInt(), int(CardFrame::Kind::Selected));
}

void TestPlayerScreen::errorBlockRetriesTheStationList() {
    fx->server.setResponse(stationsPath, ScriptedResponse::json("{}", 500));
    QVERIFY(loadScreen());
    auto* error = UiFixture::find(_screen, QStringLiteral("errorBlock"));
    QVERIFY(fx->waitFor([&] { return error->isVisible(); }));
    QVERIFY(!UiFixture::find(_screen, QStringLiteral("stationGrid"))->isVisible());

    // The server is put right before the click, so that the retry gets a usable list.
    fx->server.setResponse(stationsPath, ScriptedResponse::json(fx->stationsDocument()));
    // Taken before the click, so that only polls made after it count. The retry has to lead to a
    // status poll as well as a new station list.
    const int polls = fx->server.hits(statusesPath);
    click(UiFixture::find(_screen, QStringLiteral("retryButton")));
    QVERIFY(waitForCards());
    QVERIFY(fx->waitFor([&] { return fx->server.hits(statusesPath) > polls; }));
    QVERIFY(!error->isVisible());
    QVERIFY(UiFixture::find(_screen, QStringLiteral("stationGrid"))->isVisible());
}

void TestPlayerScreen::scheduleBlockShowsOnAirAndNext_data() {
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("currentLine");  // empty: no "Gerade live" row
    // The show runs from 20:00 to 22:00: 21:30 lies inside it, 23:00 after its end.
    QTest::newRow("on air") << QTime(21, 30) << "Ina · 20:00 – 22:00";
    QTest::newRow("nothing on air") << QTime(23, 0) << "";
}

void TestPlayerScreen::scheduleBlockShowsOnAirAndNext() {
    QFETCH(QTime, time);
    QFETCH(QString, currentLine);
    // Set before loading, so that the service and the screen see this time from the start.
    fx->clock.setTime(time);
    QVERIFY(loadScreen());
    auto* block = UiFixture::find(_screen, QStringLiteral("scheduleBlock"));
    QVERIFY(fx->waitFor([&] { return block->isVisible(); }));
    QCOMPARE(UiFixture::find(block, QStringLiteral("currentRow"))->isVisible(),
             !currentLine.isEmpty());
    QVERIFY(UiFixture::find(block, QStringLiteral("nextRow"))->isVisible());
    if (!currentLine.isEmpty())
        QCOMPARE(state()->currentShow().toMap().value(QStringLiteral("line")).toString(),
                 currentLine);
    // The same line is expected in both rows: the next show is the one on the following morning,
    // whether or not something is on air now.
    QCOMPARE(state()->nextShow().toMap().value(QStringLiteral("line")).toString(),
             QStringLiteral("Dienstag · 06:00 – 09:00 · Tom"));
}

// The banner follows the globals as they change: the root state's timer hides it
// with no rebuild of the tab in between (the service polls once an hour here).
void TestPlayerScreen::extrasTileAndAudioStatusBanner() {
    // The globals are one shared object, so they are set before loading and the banner is there
    // from the first frame.
    AppGlobals* globals = AppGlobals::instance();
    globals->setAudioServiceReady(false);
    globals->setAudioStatus(QStringLiteral("Hintergrund-Modus nicht verfügbar"), 0xFFFF9800);
    globals->setShowAudioStatus(true);
    // A static value shared by every instance. It is shortened before the screen creates its
    // OlvaniFMAppState, so that the notice ends well inside the 5 s wait below, and is set back to
    // 6 s afterwards.
    OlvaniFMAppState::noticeDuration = std::chrono::milliseconds(1500);
    // Does not go through loadScreen(), because this screen needs an OlvaniFMAppState inside it
    // and a taller window, in which the second row with the extras tile can be clicked.
    fx->makeService();
    _screen =
        fx->load("import de.olvani.OlvaniFM\nPlayerScreen { OlvaniFMAppState {} }\n", {1280, 1400});
    QVERIFY(_screen);
    auto* banner = UiFixture::find(_screen, QStringLiteral("audioStatusBanner"));
    QVERIFY(banner->isVisible());
    QVERIFY(waitForCards());
    QVERIFY(finish(fx->service->refresh()));  // the service has said all it has to say
    // Created after the refresh has finished, so that the signals of that poll are not counted.
    QSignalSpy changed(fx->service, &LiveRadioService::changed);
    QVERIFY(fx->waitFor([&] { return !banner->isVisible(); }, 5000));
    QVERIFY(!globals->showAudioStatus());
    // No change from the service in the meantime: the banner went away through the globals alone.
    QCOMPARE(changed.count(), 0);
    OlvaniFMAppState::noticeDuration = std::chrono::milliseconds(6000);

    // The string form of SIGNAL is needed because openExtras is declared in QML and has no C++
    // member to point to.
    QSignalSpy extras(_screen, SIGNAL(openExtras()));
    click(UiFixture::find(_screen, QStringLiteral("extrasTile")));  // in the second row
    QCOMPARE(extras.size(), 1);
}

// 300 stations: cards exist for the rows in the viewport and two rows around it, only
// those in the viewport hold painted artwork, and a reload or poll with nothing new
// leaves every card as it is.
void TestPlayerScreen::longListHasCardsOnlyAroundTheViewport() {
    fx->server.setResponse(stationsPath,
                           ScriptedResponse::json(manyStations(300, fx->stream->url({}))));
    QVERIFY(loadScreen());  // four columns, a viewport of about two rows
    // This list has no "pop", so waitForCards() cannot be used here.
    QVERIFY(fx->waitFor([this] { return card(QStringLiteral("s0")) != nullptr; }));
    auto* liveCount = UiFixture::find(_screen, QStringLiteral("liveCount"));
    QVERIFY(fx->waitFor([&] { return liveCount->isVisible(); }));
    auto* list = UiFixture::find(_screen, QStringLiteral("stationList"));
    auto* grid = UiFixture::find(_screen, QStringLiteral("stationGrid"));
    // Height of a card plus the gap of 14 px to the next row.
    const double rowHeight = card(QStringLiteral("s0"))->height() + 14;
    // One row more than fits, because a scrolled viewport can cut through a row at its top and
    // another at its bottom.
    const int rowsInView = int(std::ceil(list->height() / rowHeight)) + 1;
    // Four cards for each row in view and for two spare rows on either side. With 3 rows in view
    // that is 4 × (3 + 4) = 28.
    const int most = 4 * (rowsInView + 2 * 2);
    // Also false when the art is not found or is not a PaintedItem, so a true result proves that
    // pixels are held.
    const auto holdsArt = [this](const QString& id) {
        auto* art =
            qobject_cast<PaintedItem*>(UiFixture::find<QObject>(card(id), QStringLiteral("art")));
        return art && art->holdsPixels();
    };

    QHash<QString, QPointer<QQuickItem>> cards;
    // The cards are collected anew on each try, and the last collection is kept for the
    // comparisons after the reload.
    QVERIFY(fx->waitFor([&] {
        cards = cardsIn(_screen);
        return cards.size() >= 4 * rowsInView;  // the rows below come in over a few frames
    }));
    QVERIFY2(cards.size() <= most, qPrintable(QString::number(cards.size())));
    QVERIFY(fx->waitFor([&] { return holdsArt(QStringLiteral("s0")); }));
    // The first card of the second spare row below. With 3 rows in view it is "s16", in row 4
    // counted from 0. It has to exist already but must not have painted anything.
    const QString below = QStringLiteral("s") + QString::number(4 * rowsInView + 4);
    QVERIFY(cards.contains(below));
    QVERIFY(!holdsArt(below));

    // Watches for a model reset, which would throw away every card even if the new rows were equal
    // to the old ones.
    QSignalSpy resets(state()->cards(), &QAbstractItemModel::modelReset);
    QVERIFY(finish(fx->service->_loadStations()));
    QVERIFY(finish(fx->service->refresh()));
    QTest::qWait(100);
    QCOMPARE(resets.count(), 0);
    // A null pointer means that this very item was destroyed, even if another card with the same
    // id has taken its place.
    for (auto it = cards.cbegin(); it != cards.cend(); ++it)
        QVERIFY2(it.value(), qPrintable(it.key() + QStringLiteral(" was made anew")));
    QCOMPARE(cardsIn(_screen).size(), cards.size());

    // With the end of the grid in view the first cards are gone and the last ones there.
    list->setProperty("contentY", grid->y() + grid->height() - list->height());
    QVERIFY(fx->waitFor([&] { return holdsArt(QStringLiteral("s299")); }));
    // Looks in the earlier collection, whose pointer turns null once the old first card is
    // destroyed.
    QVERIFY(fx->waitFor([&] { return !cards.value(QStringLiteral("s0")); }));
    const auto now = cardsIn(_screen);
    // The upper limit holds at the end of the list too: cards left behind must go as new ones come
    // in.
    QVERIFY(now.size() <= most);
    // The cards kept ready above the viewport hold no artwork.
    int above = 0;
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        // Maps the card's lower edge into the list. A value above 0 means that part of the card is
        // in view or that it lies below, so only cards entirely above the viewport are checked.
        if (it.value()->mapToItem(list, QPointF(0, it.value()->height())).y() > 0) continue;
        ++above;
        QVERIFY2(!holdsArt(it.key()), qPrintable(it.key()));
    }
    // Makes sure that the loop found at least one such card; otherwise its check would pass
    // without having tested anything.
    QVERIFY(above > 0);

    // Back at the top the cards made anew there come first in the Tab order again.
    list->setProperty("contentY", 0);
    QVERIFY(fx->waitFor([&] { return holdsArt(QStringLiteral("s0")); }));
    QTest::qWait(200);  // the rows below come in
    QStringList order;
    QQuickItem* item = card(QStringLiteral("s0"));
    // Follows the Tab order from the first card until eight cards are collected. Other focusable
    // items, such as the hearts, may lie between them and are skipped. The chain is circular, so
    // the limit of 40 steps ends the search if too few cards turn up.
    for (int i = 0; i < 40 && item && order.size() < 8; ++i, item = item->nextItemInFocusChain()) {
        if (item->objectName().startsWith(QStringLiteral("card_")))
            order << item->objectName().mid(5);
    }
    QCOMPARE(order, QStringList({QStringLiteral("s0"), QStringLiteral("s1"), QStringLiteral("s2"),
                                 QStringLiteral("s3"), QStringLiteral("s4"), QStringLiteral("s5"),
                                 QStringLiteral("s6"), QStringLiteral("s7")}));
    // The 300 stations fill 75 rows of four, so the tile starts row 76. It must keep its place at
    // the end of the grid even while the cards before it do not exist.
    QVERIFY(UiFixture::find(_screen, QStringLiteral("extrasTile"))->y() >
            grid->height() - rowHeight);
}

QTEST_MAIN(TestPlayerScreen)
#include "test_player_screen.moc"
