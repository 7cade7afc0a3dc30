// The two weather maps' states without QML, against a scripted loopback server: what a load
// leaves on the map (and what a failed one keeps), overlapping loads, the presses on the
// Germany map, and a state screen's concurrent per-city requests.
#include "core/geo.h"
#include "core/germany_states.h"
#include "test_http_server.h"
#include "ui/weather/bundesland_detail_screen_state.h"
#include "ui/weather/weather_map_screen_state.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace olvani;
using namespace olvani::testing;
using namespace std::chrono_literals;

namespace {

const QByteArray germanyPath = "/fm/api/weather/germany";
// The city requests append "?city=…" to this path, while the server scripts its answers and counts
// its hits by the part before the question mark.
const QByteArray cityPath = "/fm/api/weather";

// Berlin without a temperature (no dot, so a press there reaches the state test), three
// cities with one.
const QByteArray germanyBody = R"({"cities": [
  {"name": "Berlin", "lat": 52.52, "lon": 13.41, "temp": null},
  {"name": "Hamburg", "lat": 53.55, "lon": 9.99, "temp": 5, "feelsLike": 2,
   "description": "bedeckt", "humidity": 81, "wind": 12, "color": "#ff0000"},
  {"name": "Köln", "lat": 50.94, "lon": 6.96, "temp": 8},
  {"name": "München", "lat": 48.14, "lon": 11.58, "temp": -5}
]})";

// The space the tests give the maps: the Germany frame fills it (ratio 0.74).
const QSizeF space(740, 1000);

// Both time-outs stay well under the 5 s that finishLoad waits, so a request that gets no answer
// ends as a failed load and not as an expired wait.
WeatherConfig configFor(const TestHttpServer& server) {
    WeatherConfig config;
    config.apiBaseUrl = server.baseUrl();
    config.germanyTimeout = 2s;
    config.cityTimeout = 2s;
    return config;
}

// A weather service on `server` that lives as long as the server (longer than the states).
WeatherService* serviceFor(TestHttpServer& server, std::optional<WeatherConfig> config = {}) {
    // A given config replaces the default one whole, so it must already carry the server's base
    // URL. Start from configFor and change single fields, as the reload test does.
    return new WeatherService(config ? *config : configFor(server), &server);
}

// The rows hold the drawn dots, so their indexes differ from those of cities(). With germanyBody,
// Hamburg is dot 0 but city 1, because Berlin has no temperature and gets no dot.
QStringList dotNames(const CityMapState& state) {
    QStringList names;
    for (const CityDotRow& row : state.dots()->rows()) names << row.name;
    return names;
}

QString selectedName(const CityMapState& state) {
    return state.selectedCity() ? state.selectedCity()->name : QString();
}

// The frame point of a place on the Germany map, moved by `offset` pixels.
QPointF germanyFramePoint(const CityMapState& state, LatLon at, QPointF offset = {}) {
    // latLonToXY places the point within the view area, which begins one margin inside the frame,
    // whereas pressAt counts from the frame's corner; hence the added margin. The result fits the
    // state's map space at the time of the call.
    return latLonToXY(germanyBounds, at.lat, at.lon, state.viewArea()) +
           QPointF(state.margin(), state.margin()) + offset;
}

// Runs the event loop until the load ends, and gives false after 5 s. It returns at once if
// nothing is loading, so call it after componentComplete() or refresh() has started a load.
bool finishLoad(CityMapState& state) {
    return QTest::qWaitFor([&] { return !state.loading(); }, 5000);
}

// Returns with the first load still under way, so that callers can look at the loading state or
// destroy the screen early. Those that need the cities call finishLoad first.
std::unique_ptr<WeatherMapScreenState> loadedGermany(TestHttpServer& server) {
    auto state = std::make_unique<WeatherMapScreenState>(serviceFor(server));
    state->setMapSpace(space);
    state->componentComplete();
    return state;
}

// Expects a query that begins with "city=", the five characters it skips. Plus signs become spaces
// before the percent decoding, so an encoded plus would survive: "Frankfurt+%28Oder%29" gives
// "Frankfurt (Oder)".
QString cityOf(const ReceivedRequest& request) {
    const QByteArray query = request.path.mid(request.path.indexOf('?') + 1);
    return QUrl::fromPercentEncoding(query.mid(5).replace('+', ' '));
}

}  // namespace

// Qt Test runs the private slots in turn, and one with a matching _data slot once per row. Each
// test builds its own server and states, so no test depends on another. The server is declared
// before the states and thus destroyed after them, together with the service it owns.
class TestWeatherStates : public QObject {
    Q_OBJECT

private slots:
    void germanyFirstLoad_data();
    void germanyFirstLoad();
    void germanyReloadKeepsDataOnFailure_data();
    void germanyReloadKeepsDataOnFailure();
    void germanyLastLoadToFinishWins();
    void germanyAnswerAfterTheScreenIsGone();
    void germanyPress_data();
    void germanyPress();
    void germanyDotTogglesAndStateButtonsOpenTheirState();

    void stateRequests_data();
    void stateRequests();
    void stateRequestsRunConcurrently();
    void stateCityAnswer_data();
    void stateCityAnswer();
    void statePressAndRefresh();
    void stateWithoutCities();
};

void TestWeatherStates::germanyFirstLoad_data() {
    QTest::addColumn<ScriptedResponse>("answer");
    QTest::addColumn<QStringList>("dots");
    QTest::addColumn<CityMapState::Problem>("problem");

    const QStringList three{QStringLiteral("Hamburg"), QStringLiteral("Köln"),
                            QStringLiteral("München")};
    using P = CityMapState::Problem;
    QTest::newRow("cities, one without temperature")
        << ScriptedResponse::json(germanyBody) << three << P::None;
    // A missing or null list counts as a valid answer without cities, not as a bad one: the map is
    // empty and reports no problem.
    QTest::newRow("no \"cities\"") << ScriptedResponse::json("{}") << QStringList() << P::None;
    QTest::newRow("\"cities\" null")
        << ScriptedResponse::json(R"({"cities": null})") << QStringList() << P::None;
    // City A is well formed and still gets no dot, because one bad record rejects the whole
    // answer. 12.0 is refused although its value is whole.
    QTest::newRow("temp 12.0 fails the load")
        << ScriptedResponse::json(
               R"({"cities": [{"name": "A", "temp": 3}, {"name": "B", "temp": 12.0}]})")
        << QStringList() << P::BadAnswer;
    QTest::newRow("not an object") << ScriptedResponse::json("[]") << QStringList() << P::BadAnswer;
    // The body is the good one, so this row shows that the status alone decides.
    QTest::newRow("status 503") << ScriptedResponse::json(germanyBody, 503) << QStringList()
                                << P::ServerStatus;
    ScriptedResponse cut = ScriptedResponse::json(germanyBody);
    // The connection breaks in the middle of the body. That has to count as an unreachable server,
    // although the 20 bytes received would not parse as JSON either.
    cut.dropAfterBodyBytes = 20;
    QTest::newRow("connection lost") << cut << QStringList() << P::Unreachable;
}

void TestWeatherStates::germanyFirstLoad() {
    QFETCH(ScriptedResponse, answer);
    QFETCH(QStringList, dots);
    QFETCH(CityMapState::Problem, problem);
    TestHttpServer server;
    QVERIFY(server.listen());
    server.setResponse(germanyPath, answer);
    // The expected warning has to be announced before the load starts. Qt Test also fails the test
    // if an announced message never comes, so these lines check that the failure is logged.
    if (problem == CityMapState::Problem::BadAnswer ||
        problem == CityMapState::Problem::Unreachable)
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^Weather fetch error: .+")));
    if (problem == CityMapState::Problem::ServerStatus)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("status 503")));

    auto state = loadedGermany(server);
    // No event loop has run since the load began, so the answer cannot have been handled yet.
    QVERIFY(state->showLoading());
    QVERIFY(finishLoad(*state));
    // One hit even in the failing rows: a failed load is not tried again by itself.
    QCOMPARE(server.hits(germanyPath), 1);
    QCOMPARE(dotNames(*state), dots);
    QCOMPARE(state->problem(), problem);
    QVERIFY(!state->showLoading());  // the empty map with its legend, never the loading text
    QVERIFY(!state->frame().isEmpty());
}

void TestWeatherStates::germanyReloadKeepsDataOnFailure_data() {
    QTest::addColumn<ScriptedResponse>("answer");
    QTest::newRow("temp 12.0") << ScriptedResponse::json(R"({"cities": [{"temp": 12.0}]})");
    QTest::newRow("status 500") << ScriptedResponse::json("{}", 500);
    ScriptedResponse hang;
    // This row ends through the 300 ms time-out that the test sets for its service.
    hang.hang = true;
    QTest::newRow("time-out") << hang;
}

void TestWeatherStates::germanyReloadKeepsDataOnFailure() {
    QFETCH(ScriptedResponse, answer);
    TestHttpServer server;
    QVERIFY(server.listen());
    // Changes Hamburg alone: Köln has 8, and München's "-5" does not match the searched text
    // because of its minus sign.
    const QByteArray warmer = QByteArray(germanyBody).replace("\"temp\": 5", "\"temp\": 25");
    // The answers go out in the order of the requests: a good first load, the failing reload, then
    // the warmer good one.
    server.setResponses(
        germanyPath, {ScriptedResponse::json(germanyBody), answer, ScriptedResponse::json(warmer)});
    WeatherConfig config = configFor(server);
    config.germanyTimeout = 300ms;
    WeatherMapScreenState state(serviceFor(server, config));
    state.setMapSpace(space);
    state.componentComplete();
    QVERIFY(finishLoad(state));
    state.pressAt(germanyFramePoint(state, {53.55, 9.99}).x(),
                  germanyFramePoint(state, {53.55, 9.99}).y());
    QCOMPARE(selectedName(state), QStringLiteral("Hamburg"));
    // A copy, so the comparison after the failed reload is against the old records and not against
    // the live list.
    const QList<CityWeather> before = state.cities();

    // Each row logs a different text, so the pattern accepts any warning that is not empty.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(".")));
    state.refresh();
    // Shows that refresh() sets loading at once. Otherwise finishLoad below could return before
    // the reload had even begun.
    QVERIFY(state.loading());
    QVERIFY(!state.showLoading());  // the map stays during a reload
    QVERIFY(finishLoad(state));
    QCOMPARE(state.cities(), before);
    QCOMPARE(dotNames(state).size(), 3);
    QVERIFY(state.problem() != CityMapState::Problem::None);

    // A later good load: the dot of the same name is drawn selected, while tooltip and card
    // keep the record as it was selected.
    state.refresh();
    QVERIFY(finishLoad(state));
    QCOMPARE(state.problem(), CityMapState::Problem::None);
    // The new list has Hamburg at 25 while the card checked next still shows 5. A selection is a
    // copy of the record, and a reload does not update it.
    QCOMPARE(state.cities().at(1).temp, std::optional<int>(25));
    QCOMPARE(state.selectedCard().value(QStringLiteral("temp")).toString(), QStringLiteral("5"));
    QVERIFY(state.dots()->rows().at(0).selected);
    // 7 is the radius of a selected dot on the Germany map; the state maps use sizes of their own.
    QCOMPARE(state.dots()->rows().at(0).radius, 7.0);
}

void TestWeatherStates::germanyLastLoadToFinishWins() {
    TestHttpServer server;
    QVERIFY(server.listen());
    ScriptedResponse slow = ScriptedResponse::json(germanyBody);
    slow.delay = 600ms;
    server.setResponses(germanyPath, {slow, ScriptedResponse::json(R"({"cities": []})")});
    WeatherMapScreenState state(serviceFor(server));
    state.setMapSpace(space);
    state.componentComplete();  // the slow answer
    // The second load may start only when the server has the first request. Otherwise the two
    // could arrive in the other order and swap their scripted answers.
    QTRY_COMPARE(server.hits(germanyPath), 1);
    state.refresh();  // the quick, empty one
    // The quick answer is enough to end the loading text, although the slow request is still open
    // at this point.
    QTRY_VERIFY(!state.showLoading());
    QVERIFY(state.cities().isEmpty());
    // The older request replaces the newer, empty result, since the answers are applied in the
    // order they arrive and not in the order they were asked for.
    QTRY_COMPARE(state.cities().size(), 4);  // the slow one ends last
    QVERIFY(!state.loading());
}

void TestWeatherStates::germanyAnswerAfterTheScreenIsGone() {
    TestHttpServer server;
    QVERIFY(server.listen());
    ScriptedResponse slow = ScriptedResponse::json(germanyBody);
    slow.delay = 200ms;
    server.setResponse(germanyPath, slow);
    auto state = loadedGermany(server);
    // Makes sure that the request is really on its way before the state is destroyed.
    QTRY_COMPARE(server.hits(germanyPath), 1);
    state.reset();
    // Waits past the 200 ms delay, so that the answer comes while the service, owned by the
    // server, is still alive and the state is not.
    QTest::qWait(400);  // the answer arrives for nobody: nothing crashes
}

void TestWeatherStates::germanyPress_data() {
    QTest::addColumn<QPointF>("first");  // the city pressed first: latitude, longitude
    QTest::addColumn<QPointF>("at");     // then this press
    QTest::addColumn<QPointF>("offset");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("opened");

    const QPointF hamburg(53.55, 9.99);
    const QPointF koelnAt(50.94, 6.96);
    const QString koeln = QStringLiteral("Köln");
    QTest::newRow("on Hamburg's dot")
        << koelnAt << hamburg << QPointF() << QStringLiteral("Hamburg") << QString();
    // This row and the next fix the reach of a dot: a press less than 28 px away selects the city,
    // one at exactly 28 px goes on to the state test.
    QTest::newRow("27.9 px from Hamburg")
        << koelnAt << hamburg << QPointF(0, -27.9) << QStringLiteral("Hamburg") << QString();
    // Opening a state leaves the selection alone, so Köln stays selected.
    QTest::newRow("28 px from Hamburg: the state under it")
        << koelnAt << hamburg << QPointF(0, -28) << koeln << QStringLiteral("Schleswig-Holstein");
    // Berlin lies within Brandenburg, and Bremen in the next row within Niedersachsen. The press
    // must find the inner state and not the one around it.
    QTest::newRow("inside Berlin")
        << koelnAt << QPointF(52.52, 13.41) << QPointF() << koeln << QStringLiteral("Berlin");
    QTest::newRow("inside Bremen")
        << koelnAt << QPointF(53.08, 8.80) << QPointF() << koeln << QStringLiteral("Bremen");
    // Close to Berlin's border but outside it, so the surrounding state opens.
    QTest::newRow("Potsdam") << koelnAt << QPointF(52.39, 13.06) << QPointF() << koeln
                             << QStringLiteral("Brandenburg");
    // A press near the selected city neither deselects it nor opens the state below, unlike
    // tapDot, which switches Köln off again.
    QTest::newRow("again by the selected city: it stays selected")
        << koelnAt << koelnAt << QPointF(0, -20) << koeln << QString();
    // Hamburg's outline lies within 28 px of its dot: with Hamburg selected, a press
    // there opens the state.
    QTest::newRow("inside Hamburg with Hamburg selected: the state")
        << hamburg << hamburg << QPointF(6, 4) << QStringLiteral("Hamburg")
        << QStringLiteral("Hamburg");
    QTest::newRow("by Hamburg, outside it, with Hamburg selected: Hamburg again")
        << hamburg << hamburg << QPointF(0, -27.9) << QStringLiteral("Hamburg") << QString();
    // Neither a dot nor a state is hit, and this is the press that clears the selection.
    QTest::newRow("in the North Sea")
        << koelnAt << QPointF(54.6, 6.5) << QPointF() << QString() << QString();
}

void TestWeatherStates::germanyPress() {
    QFETCH(QPointF, first);
    QFETCH(QPointF, at);
    QFETCH(QPointF, offset);
    QFETCH(QString, selected);
    QFETCH(QString, opened);
    TestHttpServer server;
    QVERIFY(server.listen());
    server.setResponse(germanyPath, ScriptedResponse::json(germanyBody));
    auto state = loadedGermany(server);
    QVERIFY(finishLoad(*state));
    // Set up before the first press, so the counts below also prove that selecting the first city
    // opens no state.
    QSignalSpy requested(state.get(), &WeatherMapScreenState::stateRequested);
    const QPointF firstPress = germanyFramePoint(*state, {first.x(), first.y()});
    state->pressAt(firstPress.x(), firstPress.y());
    QVERIFY(state->hasSelection());

    const QPointF p = germanyFramePoint(*state, {at.x(), at.y()}, offset);
    state->pressAt(p.x(), p.y());
    QCOMPARE(selectedName(*state), selected);
    QCOMPARE(requested.size(), opened.isEmpty() ? 0 : 1);
    if (!opened.isEmpty()) QCOMPARE(requested.at(0).at(0).toString(), opened);

    // The margin takes no presses: the selection stays.
    state->pressAt(state->margin() - 0.5, p.y());
    // The lower edge of the map area already belongs to the margin, so this y is the first one
    // below the map that is ignored.
    state->pressAt(p.x(), state->frame().height() - state->margin());
    QCOMPARE(selectedName(*state), selected);
    QCOMPARE(requested.size(), opened.isEmpty() ? 0 : 1);
}

void TestWeatherStates::germanyDotTogglesAndStateButtonsOpenTheirState() {
    TestHttpServer server;
    QVERIFY(server.listen());
    server.setResponse(germanyPath, ScriptedResponse::json(germanyBody));
    auto state = loadedGermany(server);
    QVERIFY(finishLoad(*state));

    // tapDot takes the index of a dot row, so 1 is Köln here, not the second city of the answer.
    state->tapDot(1);
    QCOMPARE(selectedName(*state), QStringLiteral("Köln"));
    QCOMPARE(state->dots()->rows().at(1).radius, 7.0);
    state->tapDot(1);
    QCOMPARE(selectedName(*state), QString());
    // The selected dot of a city-state opens the state, which the dot nearly covers.
    QSignalSpy requested(state.get(), &WeatherMapScreenState::stateRequested);
    state->tapDot(0);
    QCOMPARE(selectedName(*state), QStringLiteral("Hamburg"));
    QCOMPARE(requested.size(), 0);
    state->tapDot(0);
    QCOMPARE(selectedName(*state), QStringLiteral("Hamburg"));
    QCOMPARE(requested.size(), 1);
    // takeFirst also empties the spy, which the count of 0 at the end of this test relies on.
    QCOMPARE(requested.takeFirst().at(0).toString(), QStringLiteral("Hamburg"));

    // Each state's keyboard button sits where a press opens that very state.
    const QVariantList buttons = state->stateButtons();
    QCOMPARE(buttons.size(), bundeslaender().size());
    // The list is not alphabetical, or Baden-Württemberg would lead it. The small states inside
    // others come first, and the keyboard reaches them in this order.
    QCOMPARE(buttons.at(0).toMap().value(QStringLiteral("name")).toString(),
             QStringLiteral("Berlin"));
    QCOMPARE(buttons.at(1).toMap().value(QStringLiteral("name")).toString(),
             QStringLiteral("Bremen"));
    // Never completed, so it loads nothing. It needs the same map space as the first state,
    // because the buttons' x and y are points in that state's frame.
    WeatherMapScreenState empty(serviceFor(server));  // no dots in the way
    empty.setMapSpace(space);
    QSignalSpy pressed(&empty, &WeatherMapScreenState::stateRequested);
    for (const QVariant& button : buttons) {
        const QVariantMap b = button.toMap();
        empty.pressAt(b.value(QStringLiteral("x")).toDouble(),
                      b.value(QStringLiteral("y")).toDouble());
        QCOMPARE(pressed.size(), 1);
        QCOMPARE(pressed.takeFirst().at(0).toString(), b.value(QStringLiteral("name")).toString());
    }
    // An unknown name is ignored and sends no signal.
    state->openState(QStringLiteral("Atlantis"));
    QCOMPARE(requested.size(), 0);
}

void TestWeatherStates::stateRequests_data() {
    QTest::addColumn<QString>("bundesland");
    QTest::addColumn<QList<QByteArray>>("paths");  // in the order of the state's cities
    QTest::addColumn<QStringList>("dots");

    // Both cities are asked for, but the place of Bremerhaven falls outside the part of the state
    // that is shown, so its weather gets no dot.
    QTest::newRow("Bremen: two requests, Bremerhaven clipped away")
        << QStringLiteral("Bremen")
        << QList<QByteArray>{"/fm/api/weather?city=Bremen", "/fm/api/weather?city=Bremerhaven"}
        << QStringList{QStringLiteral("Bremen")};
    // Spaces are sent as plus signs and brackets percent-encoded; the server must see exactly this
    // spelling.
    QTest::newRow("Brandenburg: brackets, spaces")
        << QStringLiteral("Brandenburg")
        << QList<QByteArray>{"/fm/api/weather?city=Potsdam", "/fm/api/weather?city=Cottbus",
                             "/fm/api/weather?city=Brandenburg+an+der+Havel",
                             "/fm/api/weather?city=Frankfurt+%28Oder%29",
                             "/fm/api/weather?city=Oranienburg"}
        << QStringList{QStringLiteral("Potsdam"), QStringLiteral("Cottbus"),
                       QStringLiteral("Brandenburg an der Havel"),
                       QStringLiteral("Frankfurt (Oder)"), QStringLiteral("Oranienburg")};
    // The ö is sent as its two UTF-8 bytes, C3 and B6.
    QTest::newRow("Berlin: UTF-8")
        << QStringLiteral("Berlin")
        << QList<QByteArray>{"/fm/api/weather?city=Berlin", "/fm/api/weather?city=Spandau",
                             "/fm/api/weather?city=K%C3%B6penick"}
        << QStringList{QStringLiteral("Berlin"), QStringLiteral("Spandau"),
                       QStringLiteral("Köpenick")};
}

void TestWeatherStates::stateRequests() {
    QFETCH(QString, bundesland);
    QFETCH(QList<QByteArray>, paths);
    QFETCH(QStringList, dots);
    TestHttpServer server;
    QVERIFY(server.listen());
    server.setResponse(cityPath, ScriptedResponse::json(R"({"temp_c": 4, "description": "klar"})"));
    BundeslandDetailScreenState state(serviceFor(server));
    // The state's name has to be set before componentComplete(), which starts the requests for its
    // cities.
    state.setBundesland(bundesland);
    state.setMapSpace(QSizeF(400, 800));
    state.componentComplete();
    QVERIFY(state.showLoading());
    QVERIFY(finishLoad(state));
    QVERIFY(!state.showLoading());

    QList<QByteArray> sent;
    for (const ReceivedRequest& request : server.requests()) {
        QCOMPARE(request.method, QByteArray("GET"));
        sent << request.path;
    }
    // Requests sent at the same time may arrive in any order, so both lists are sorted first. The
    // dots below are compared unsorted, since they must keep the order of the state's cities.
    std::sort(sent.begin(), sent.end());
    std::sort(paths.begin(), paths.end());
    QCOMPARE(sent, paths);
    QCOMPARE(dotNames(state), dots);
    // The answers for single cities name no colour, and the field must then stay unset.
    for (const CityWeather& city : state.cities()) QCOMPARE(city.color, OptText());
    QCOMPARE(state.problem(), CityMapState::Problem::None);
}

void TestWeatherStates::stateRequestsRunConcurrently() {
    // No answer comes until every city has asked: one request after the other would stop
    // at the first.
    TestHttpServer server;
    QVERIFY(server.listen());
    ScriptedResponse hang;
    hang.hang = true;
    server.setResponse(cityPath, hang);
    BundeslandDetailScreenState state(serviceFor(server));
    state.setBundesland(QStringLiteral("Brandenburg"));
    state.setMapSpace(QSizeF(400, 800));
    state.componentComplete();
    // The 1.5 s limit is shorter than the 2 s city time-out. Requests sent one by one, each moving
    // on after a time-out, could therefore not reach five in time.
    QTRY_COMPARE_WITH_TIMEOUT(server.hits(cityPath), 5, 1500);
    QVERIFY(state.loading());
    // Ends all five requests at once instead of waiting for their time-outs.
    server.dropAllConnections();
    QVERIFY(finishLoad(state));
    // Cities without an answer stay in the list without weather. That is why there are five cities
    // but no dots, and all five are counted as missing.
    QCOMPARE(state.cities().size(), 5);
    QVERIFY(dotNames(state).isEmpty());
    QCOMPARE(state.problem(), CityMapState::Problem::CitiesMissing);
    QCOMPARE(state.missingCities(), 5);
    QCOMPARE(state.citiesAsked(), 5);
}

void TestWeatherStates::stateCityAnswer_data() {
    QTest::addColumn<ScriptedResponse>("answer");  // for one city; the others answer well
    QTest::addColumn<bool>("hasWeather");

    QTest::newRow("all keys")
        << ScriptedResponse::json(
               R"({"temp_c": 3, "feels_like_c": 1, "description": "Regen", "humidity": 90,
            "wind_kph": 20})")
        << true;
    QTest::newRow("temp_c null") << ScriptedResponse::json(R"({"temp_c": null})") << false;
    // A fraction is refused, not rounded, and the city counts as missing.
    QTest::newRow("temp_c 21.5") << ScriptedResponse::json(R"({"temp_c": 21.5})") << false;
    // One field of the wrong type costs the city its weather, even with a valid temperature.
    QTest::newRow("description a number")
        << ScriptedResponse::json(R"({"temp_c": 3, "description": 7})") << false;
    QTest::newRow("status 500") << ScriptedResponse::json(R"({"temp_c": 3})", 500) << false;
    QTest::newRow("not JSON") << ScriptedResponse::json("<html>") << false;
}

void TestWeatherStates::stateCityAnswer() {
    QFETCH(ScriptedResponse, answer);
    QFETCH(bool, hasWeather);
    TestHttpServer server;
    QVERIFY(server.listen());
    const ScriptedResponse good = ScriptedResponse::json(R"({"temp_c": 12})");
    server.setResponses(cityPath, {good, answer, good});  // in the order they arrive
    BundeslandDetailScreenState state(serviceFor(server));
    state.setBundesland(QStringLiteral("Berlin"));
    state.setMapSpace(QSizeF(400, 800));
    state.componentComplete();
    QVERIFY(finishLoad(state));

    // The second request to arrive got the odd answer, and which city sent it can differ between
    // runs. The name is therefore read from the request itself.
    const QString odd = cityOf(server.requests().at(1));
    QStringList expected{QStringLiteral("Berlin"), QStringLiteral("Spandau"),
                         QStringLiteral("Köpenick")};
    if (!hasWeather) expected.removeOne(odd);
    QCOMPARE(dotNames(state), expected);
    QCOMPARE(state.cities().size(), 3);  // in the state's order, each with its own place
    // Answers must be matched to their cities and not to the order of arrival; a mix-up would show
    // as a wrong name or latitude here.
    for (qsizetype i = 0; i < 3; ++i) {
        const StateCity& city = stateCities().value(QStringLiteral("Berlin")).at(i);
        QCOMPARE(state.cities().at(i).name, city.name);
        QCOMPARE(state.cities().at(i).lat, city.lat);
    }
    QCOMPARE(state.problem(),
             hasWeather ? CityMapState::Problem::None : CityMapState::Problem::CitiesMissing);
    if (hasWeather) {
        const auto city = std::find_if(state.cities().begin(), state.cities().end(),
                                       [&](const CityWeather& c) { return c.name == odd; });
        QVERIFY(city != state.cities().end());
        // The other two cities got nothing but a temperature, so these values also prove that the
        // full answer landed at the right city.
        QCOMPARE(city->feelsLike, std::optional<int>(1));
        QCOMPARE(city->description, OptText(QStringLiteral("Regen")));
        QCOMPARE(city->wind, std::optional<int>(20));
    }
}

void TestWeatherStates::statePressAndRefresh() {
    TestHttpServer server;
    QVERIFY(server.listen());
    // The single scripted answer serves all six requests: three cities, loaded twice.
    server.setResponses(cityPath, {ScriptedResponse::json(R"({"temp_c": 12})")});
    BundeslandDetailScreenState state(serviceFor(server));
    state.setBundesland(QStringLiteral("Berlin"));
    state.setMapSpace(QSizeF(400, 800));
    state.componentComplete();
    QVERIFY(finishLoad(state));
    // Berlin in 400 × 800: a frame of 400 × about 327.7, margin 20.
    QCOMPARE(state.frame().width(), 400.0);
    // The width limits the frame here, and the height follows from the state's proportions, so it
    // is not a round number and needs a tolerance.
    QVERIFY(qAbs(state.frame().height() - 327.7) < 0.1);
    QCOMPARE(state.margin(), 20.0);

    // A copy taken before any selection: it keeps the radius of 6 and the centre that both presses
    // are measured from.
    const CityDotRow spandau = state.dots()->rows().at(1);
    QCOMPARE(spandau.radius, 6.0);
    // The reach on a state's map is 30 px, not the 28 of the Germany map: 29 px below the dot
    // still selects Spandau.
    state.pressAt(spandau.centre.x(), spandau.centre.y() + 29);
    QCOMPARE(selectedName(state), QStringLiteral("Spandau"));
    QCOMPARE(state.dots()->rows().at(1).radius, 8.0);
    // At 30 px the press misses the dot. There is no state to open on this screen, so it clears
    // the selection.
    state.pressAt(spandau.centre.x(), spandau.centre.y() + 30);
    QCOMPARE(selectedName(state), QString());
    state.tapDot(1);
    QCOMPARE(selectedName(state), QStringLiteral("Spandau"));

    // A refresh hides the map until every city has answered and keeps the selection.
    state.refresh();
    // Unlike on the Germany map, where a reload leaves the old map in view.
    QVERIFY(state.showLoading());
    QVERIFY(finishLoad(state));
    QCOMPARE(selectedName(state), QStringLiteral("Spandau"));
    QVERIFY(state.dots()->rows().at(1).selected);
    QCOMPARE(server.hits(cityPath), 6);
}

void TestWeatherStates::stateWithoutCities() {
    TestHttpServer server;
    QVERIFY(server.listen());
    BundeslandDetailScreenState state(serviceFor(server));
    // A name without cities must end the load at once, with no request and no problem reported;
    // otherwise the screen would stay on its loading text.
    state.setBundesland(QStringLiteral("Atlantis"));
    state.componentComplete();
    QVERIFY(finishLoad(state));
    QVERIFY(state.cities().isEmpty());
    QCOMPARE(server.requests().size(), 0);
    QCOMPARE(state.problem(), CityMapState::Problem::None);
}

// Provides main() with an application object, which the event loop behind the waits needs. The
// .moc file included below defines the meta-object of the test class, which is declared in this
// .cpp; without it the program does not link.
QTEST_MAIN(TestWeatherStates)
#include "test_weather_states.moc"
