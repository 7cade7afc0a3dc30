// The weather tab and a state's screen as the listener uses them, offscreen against a
// loopback server: dots, tooltip and card from a click, a click inside Berlin opening
// Berlin's screen over the fancy route, the keyboard's path through the cities and the
// states, and the German line after a failed load.
#include "core/germany_states.h"
#include "ui/weather/bundesland_detail_screen_state.h"
#include "ui/weather/weather_map_screen_state.h"
#include "ui_fixture.h"

#include <QtQml/qqmlextensionplugin.h>

// Links the statically built QML module into the test, so that the host's import of OlvaniFM can
// be resolved.
Q_IMPORT_QML_PLUGIN(OlvaniFMPlugin)

using namespace olvani;
using namespace olvani::testing;
using namespace std::chrono_literals;

namespace {

const QByteArray kHost = R"(
import QtQuick
import de.olvani.OlvaniFM
RouteHost {
    id: host
    Component.onCompleted: Routes.host = host
    WeatherMapScreen { objectName: "screen"; anchors.fill: parent; bottomRoom: 0 }
}
)";

const QByteArray germanyPath = "/fm/api/weather/germany";
// Berlin isn't listed at all, so a click there meets no dot and goes to the state.
const QByteArray germanyBody = R"({"cities": [
  {"name": "Hamburg", "lat": 53.55, "lon": 9.99, "temp": 5, "feelsLike": 2,
   "description": "bedeckt", "humidity": 81, "wind": 12},
  {"name": "Köln", "lat": 50.94, "lon": 6.96, "temp": 8},
  {"name": "München", "lat": 48.14, "lon": 11.58, "temp": -5}
]})";

// The selected city's name; empty without a selection.
QString selectedName(const WeatherMapScreenState* state) {
    return state->selectedCity() ? state->selectedCity()->name : QString();
}

struct WeatherView {
    TestHttpServer server;
    UiFixture fx;
    QQuickItem* host = nullptr;
    QQuickItem* screen = nullptr;
    WeatherMapScreenState* state = nullptr;

    bool open(const ScriptedResponse& answer, QSize size = {800, 1000}) {
        if (!server.listen()) return false;
        server.setResponse(germanyPath, answer);
        server.setResponse("/fm/api/weather", ScriptedResponse::json(R"({"temp_c": 12})"));
        WeatherConfig config;
        config.apiBaseUrl = server.baseUrl();
        config.germanyTimeout = config.cityTimeout = 2s;
        fx.weather = std::make_unique<WeatherService>(config);
        AppGlobals::instance()->setWeather(fx.weather.get());
        host = fx.load(kHost, size);
        if (!host) return false;
        screen = UiFixture::find(host, QStringLiteral("screen"));
        state = qvariant_cast<WeatherMapScreenState*>(screen->property("screenState"));
        // Loaded, and laid out: the map's size comes with the next frame's polish.
        return state && fx.waitFor([&] { return !state->loading(); }, 5000) && fx.waitFor([&] {
            return UiFixture::find(screen, QStringLiteral("mapFrame"))->width() > 0;
        });
    }
    ~WeatherView() { fx.tearDown(); }

    // 0 on the map itself, 1 with a state's screen on top.
    int depth() const { return host->property("depth").toInt(); }
    QQuickItem* page() const {
        return UiFixture::find(host, QStringLiteral("bundeslandDetailScreen"));
    }
    // A place on the Germany map in window coordinates.
    QPoint scenePoint(LatLon at) const {
        // The view area's margin is added to reach frame coordinates, then the frame's own place
        // in the window. Mouse events need whole pixels, so the result is rounded.
        auto* frame = UiFixture::find(screen, QStringLiteral("mapFrame"));
        const QPointF p = latLonToXY(germanyBounds, at.lat, at.lon, state->viewArea()) +
                          QPointF(state->margin(), state->margin());
        return frame->mapToScene(p).toPoint();
    }
    // Presses `key` until the item called `name` has the focus, 40 times at most.
    bool tabTo(const QString& name, Qt::Key key) {
        // The focus is checked before each key press, so an item that already has it needs none.
        for (int i = 0; i < 40 && focused() != name; ++i) QTest::keyClick(fx.window.get(), key);
        return focused() == name;
    }
    // An empty name means that nothing has the focus or that the focused item has no object name.
    QString focused() const {
        QQuickItem* item = fx.window->activeFocusItem();
        return item ? item->objectName() : QString();
    }
};

}  // namespace

class TestWeatherViews : public QObject {
    Q_OBJECT

private slots:
    void clickDotThenOpenBerlin() {
        WeatherView v;
        QVERIFY(v.open(ScriptedResponse::json(germanyBody)));
        QVERIFY(!UiFixture::find(v.screen, QStringLiteral("loadingText"))->isVisible());
        auto* attribution = UiFixture::find(v.screen, QStringLiteral("attribution"));
        QVERIFY(attribution->isVisible());
        QCOMPARE(attribution->property("text").toString(), mapAttribution.toString());
        QVERIFY(UiFixture::find(v.screen, QStringLiteral("legend"))->isVisible());
        QVERIFY(!UiFixture::find(v.screen, QStringLiteral("weatherProblem"))->isVisible());

        auto* hamburg = UiFixture::find(v.screen, QStringLiteral("cityDot_Hamburg"));
        QVERIFY(hamburg && hamburg->isVisible());
        QTest::mouseClick(
            v.fx.window.get(), Qt::LeftButton, {},
            hamburg->mapToScene(QPointF(hamburg->width() / 2, hamburg->height() / 2)).toPoint());
        QCOMPARE(selectedName(v.state), QStringLiteral("Hamburg"));
        auto* card = UiFixture::find(v.screen, QStringLiteral("detailCard"));
        QTRY_VERIFY(card->isVisible());
        QCOMPARE(card->property("city").toMap().value(QStringLiteral("name")).toString(),
                 QStringLiteral("Hamburg"));
        // The tooltip's place assumes at most 130 px: it must not cover the dot.
        auto* tooltip = UiFixture::find(v.screen, QStringLiteral("tooltip"));
        QVERIFY(tooltip->isVisible());
        QVERIFY2(tooltip->height() <= 130, qPrintable(QString::number(tooltip->height())));

        // A press inside Berlin, away from every dot, opens Berlin's screen.
        QTest::mouseClick(v.fx.window.get(), Qt::LeftButton, {}, v.scenePoint({52.52, 13.41}));
        QCOMPARE(v.depth(), 1);
        QQuickItem* page = v.page();
        QVERIFY(page);
        QCOMPARE(page->property("bundesland").toString(), QStringLiteral("Berlin"));
        auto* pageState =
            qvariant_cast<BundeslandDetailScreenState*>(page->property("screenState"));
        QTRY_VERIFY(!pageState->loading());
        QCOMPARE(pageState->dots()->count(), 3);
        QTRY_VERIFY(UiFixture::find(page, QStringLiteral("cityDot_Spandau"))->isVisible());
        pageState->tapDot(1);
        auto* compact = UiFixture::find(page, QStringLiteral("tooltip"));
        QTRY_VERIFY(compact->isVisible());
        QVERIFY2(compact->height() <= 44, qPrintable(QString::number(compact->height())));
        QVERIFY(UiFixture::find(page, QStringLiteral("attribution"))->isVisible());
        QCOMPARE(selectedName(v.state), QStringLiteral("Hamburg"));  // kept

        QTest::keyClick(v.fx.window.get(), Qt::Key_Escape);
        QCOMPARE(v.depth(), 0);
    }

    // Where the window is wide, the card stands beside the map: the map keeps its size
    // and its dots stay under the pointer, so a second click on a city-state's dot opens
    // the state. Where it is not, the card goes below the map.
    void cardBesideTheMapWhereThereIsRoom_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<bool>("beside");
        QTest::newRow("1280 x 630, the tab of a 1280 x 800 window") << QSize(1280, 630) << true;
        QTest::newRow("800 x 1000") << QSize(800, 1000) << false;
    }
    void cardBesideTheMapWhereThereIsRoom() {
        QFETCH(QSize, window);
        QFETCH(bool, beside);
        WeatherView v;
        QVERIFY(v.open(ScriptedResponse::json(germanyBody), window));
        auto* frame = UiFixture::find(v.screen, QStringLiteral("mapFrame"));
        auto* hamburg = UiFixture::find(v.screen, QStringLiteral("cityDot_Hamburg"));
        const QRectF before = frame->mapRectToScene(frame->boundingRect());
        const QPoint dot = v.scenePoint({53.55, 9.99});
        QTest::mouseClick(v.fx.window.get(), Qt::LeftButton, {}, dot);
        QCOMPARE(selectedName(v.state), QStringLiteral("Hamburg"));
        auto* card = UiFixture::find(
            v.screen, beside ? QStringLiteral("detailCardBeside") : QStringLiteral("detailCard"));
        QVERIFY(card);
        QTRY_VERIFY(card->isVisible());
        const QRectF cardRect = card->mapRectToScene(card->boundingRect());
        if (!beside) {
            QVERIFY(cardRect.top() >= frame->mapRectToScene(frame->boundingRect()).bottom());
            return;
        }
        QCOMPARE(frame->mapRectToScene(frame->boundingRect()), before);
        QVERIFY(cardRect.left() >= before.right());
        QVERIFY(cardRect.right() <= window.width());
        // The dot is still where the pointer is: the second click opens Hamburg.
        QVERIFY(hamburg->contains(hamburg->mapFromScene(dot)));
        QTest::mouseClick(v.fx.window.get(), Qt::LeftButton, {}, dot);
        QCOMPARE(v.depth(), 1);
        QCOMPARE(v.page()->property("bundesland").toString(), QStringLiteral("Hamburg"));
    }

    // The outlines' source note is shown in full inside the map's frame: on one line where
    // it fits, broken in two on a narrow frame.
    void sourceNoteStaysWholeInsideTheFrame_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<int>("lines");
        QTest::newRow("1280 x 630") << QSize(1280, 630) << 1;
        QTest::newRow("260 x 600") << QSize(260, 600) << 2;
    }
    void sourceNoteStaysWholeInsideTheFrame() {
        QFETCH(QSize, window);
        QFETCH(int, lines);
        WeatherView v;
        QVERIFY(v.open(ScriptedResponse::json(germanyBody), window));
        auto* frame = UiFixture::find(v.screen, QStringLiteral("mapFrame"));
        QQuickItem* note = UiFixture::find(v.screen, QStringLiteral("attribution"));
        QVERIFY(note && note->isVisible());
        QTRY_COMPARE(note->property("lineCount").toInt(), lines);
        QVERIFY(!note->property("truncated").toBool());
        const double w = note->property("contentWidth").toDouble();
        const double h = note->property("contentHeight").toDouble();
        QVERIFY(h <= note->height());
        // The text lies inside the rounded frame's clip.
        const double inset =
            UiFixture::find(v.screen, QStringLiteral("map"))->property("clipInset").toDouble();
        const QRectF clip =
            frame->mapRectToScene(frame->boundingRect().adjusted(inset, inset, -inset, -inset));
        const QRectF text =
            note->mapRectToScene(QRectF(note->width() - w, note->height() - h, w, h));
        QVERIFY2(clip.contains(text), qPrintable(QStringLiteral("%1,%2 %3x%4 outside %5,%6 %7x%8")
                                                     .arg(text.x())
                                                     .arg(text.y())
                                                     .arg(text.width())
                                                     .arg(text.height())
                                                     .arg(clip.x())
                                                     .arg(clip.y())
                                                     .arg(clip.width())
                                                     .arg(clip.height())));
    }

    // A window too short for the map and the card below it scrolls instead of squeezing the
    // map: the map keeps its least height, and the card can be scrolled wholly into view.
    // The same holds on a state's screen.
    void shortWindowScrollsToTheCard() {
        WeatherView v;
        QVERIFY(v.open(ScriptedResponse::json(germanyBody), QSize(420, 400)));
        QQuickItem* map = UiFixture::find(v.screen, QStringLiteral("map"));
        QQuickItem* scroll = UiFixture::find(v.screen, QStringLiteral("weatherScroll"));
        QVERIFY(map && scroll);
        const double least = 260;
        QVERIFY(map->height() > least);
        QVERIFY(!scroll->property("interactive").toBool());
        v.state->tapDot(0);
        QQuickItem* card = UiFixture::find(v.screen, QStringLiteral("detailCard"));
        QTRY_VERIFY(card->isVisible());
        QTRY_COMPARE(map->height(), least);
        QVERIFY(scroll->property("interactive").toBool());
        const auto inView = [&](QQuickItem* item, QQuickItem* view) {
            const QRectF r = item->mapRectToScene(item->boundingRect());
            const QRectF shown = view->mapRectToScene(view->boundingRect());
            return shown.contains(r);
        };
        QVERIFY(!inView(card, scroll));
        scroll->setProperty("contentY",
                            scroll->property("contentHeight").toDouble() - scroll->height());
        QVERIFY(inView(card, scroll));
        // The keyboard's way to the refresh button, scrolled away above, brings it back.
        QQuickItem* refresh = UiFixture::find(v.screen, QStringLiteral("refresh"));
        QVERIFY(!inView(refresh, scroll));
        refresh->forceActiveFocus(Qt::TabFocusReason);
        QVERIFY(inView(refresh, scroll));

        v.state->openState(QStringLiteral("Schleswig-Holstein"));
        QTRY_VERIFY(v.page());
        auto* pageState =
            qvariant_cast<BundeslandDetailScreenState*>(v.page()->property("screenState"));
        QTRY_VERIFY(!pageState->loading());
        pageState->tapDot(0);
        QQuickItem* pageMap = UiFixture::find(v.page(), QStringLiteral("map"));
        QTRY_VERIFY(UiFixture::find(v.page(), QStringLiteral("detailCard"))->isVisible());
        QTRY_COMPARE(pageMap->height(), least);
    }

    void keyboardReachesCitiesThenStates() {
        WeatherView v;
        QVERIFY(v.open(ScriptedResponse::json(germanyBody)));
        v.fx.window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(v.fx.window.get()));

        QStringList order;
        for (int i = 0; i < 12; ++i) {
            QTest::keyClick(v.fx.window.get(), Qt::Key_Tab);
            order << v.focused();
        }
        const QStringList expected{
            QStringLiteral("cityDot_Hamburg"), QStringLiteral("cityDot_Köln"),
            QStringLiteral("cityDot_München"), QStringLiteral("stateButton_Berlin"),
            QStringLiteral("stateButton_Bremen")};
        const qsizetype first = order.indexOf(expected.first());
        QVERIFY2(first >= 0, qPrintable(order.join(u' ')));
        QCOMPARE(order.mid(first, expected.size()), expected);

        // Back to Köln: Enter shows its tooltip and card, Enter again hides them.
        QVERIFY(v.tabTo(QStringLiteral("cityDot_Köln"), Qt::Key_Backtab));
        QTest::keyClick(v.fx.window.get(), Qt::Key_Return);
        QCOMPARE(selectedName(v.state), QStringLiteral("Köln"));
        QCOMPARE(v.focused(), QStringLiteral("cityDot_Köln"));  // the dot keeps the focus
        QTest::keyClick(v.fx.window.get(), Qt::Key_Return);
        QVERIFY(!v.state->selectedCity());

        QVERIFY(v.tabTo(QStringLiteral("stateButton_Bremen"), Qt::Key_Tab));
        QTest::keyClick(v.fx.window.get(), Qt::Key_Enter);
        QCOMPARE(v.depth(), 1);
        QCOMPARE(v.page()->property("bundesland").toString(), QStringLiteral("Bremen"));
        QTest::keyClick(v.fx.window.get(), Qt::Key_Escape);
        QCOMPARE(v.depth(), 0);
    }

    void failedLoadSaysSoInGerman() {
        WeatherView v;
        // open() waits for the load to end, so the warning already appears inside it and has to be
        // announced before.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("status 503")));
        QVERIFY(v.open(ScriptedResponse::json("{}", 503)));
        auto* problem = UiFixture::find(v.screen, QStringLiteral("weatherProblem"));
        QTRY_VERIFY(problem->isVisible());
        QVERIFY(problem->property("text").toString().contains(u"nicht verfügbar"));
        QVERIFY(!UiFixture::find(v.screen, QStringLiteral("loadingText"))->isVisible());
        QVERIFY(UiFixture::find(v.screen, QStringLiteral("mapFrame"))->isVisible());

        // Only the next request gets the good answer, so the refresh button has to start a new
        // load. The click lands 10 px inside its corner.
        v.server.setResponse(germanyPath, ScriptedResponse::json(germanyBody));
        QTest::mouseClick(v.fx.window.get(), Qt::LeftButton, {},
                          UiFixture::find(v.screen, QStringLiteral("refresh"))
                              ->mapToScene(QPointF(10, 10))
                              .toPoint());
        QTRY_COMPARE(v.state->dots()->count(), 3);
        // A good load also takes the message away again.
        QTRY_VERIFY(!problem->isVisible());
    }
};

QTEST_MAIN(TestWeatherViews)
#include "test_weather_views.moc"
