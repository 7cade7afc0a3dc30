// The city weather readers of both map screens, the dot colours and the legend.
#include "core/germany_states.h"
#include "core/weather.h"

#include <QTest>

#include <nlohmann/json.hpp>

using namespace olvani;

namespace {

// Kiel is a valid city at index 0 and the given fragment lands at index 1. The fragment is
// inserted unchecked, so a row can pass a broken entry and see whether it takes Kiel down with it.
QByteArray germanyBody(const char* city) {
    return QByteArray(R"({"cities":[{"name":"Kiel","lat":54.32,"lon":10.14,"temp":8},)") + city +
           "]}";
}

// Its place differs from the lat 1 and lon 2 in the "full" state answer, so a reader that took the
// place from the answer would be noticed.
const StateCity frankfurtOder{QStringLiteral("Frankfurt (Oder)"), 52.35, 14.55};

}  // namespace

// Two readers with different failure rules are tested here: the Germany list is loaded whole or
// not at all and reports an error, while the state reader always returns a city and at worst
// leaves out its weather. The colour tests then tie temperatures, server colours and the legend
// together.
class TestWeather : public QObject {
    Q_OBJECT

private slots:
    void fromJsonReadsEveryKey();
    void germanyAnswer_data();
    void germanyAnswer();
    void stateAnswer_data();
    void stateAnswer();
    void tempColorBands_data();
    void tempColorBands();
    void tempColorTexts_data();
    void tempColorTexts();
    void legendUsesBandColours();
};

void TestWeather::fromJsonReadsEveryKey() {
    const GermanyWeatherDocument doc = readGermanyWeather(germanyBody(
        R"({"name":"Berlin","lat":52,"lon":13.41,"temp":-3,"feelsLike":-7,
            "description":"Schneefall","humidity":81,"wind":22,"color":"#60A5FA"})"));
    // On failure this prints the reader's message and leaves the slot. Together with the size
    // check it protects the at(1) below.
    QVERIFY2(doc.ok, qPrintable(doc.error));
    QCOMPARE(doc.cities.size(), 2);
    const CityWeather& berlin = doc.cities.at(1);
    QCOMPARE(berlin.name, u"Berlin");
    QCOMPARE(berlin.lat, 52.0);  // an integer is a number too
    QCOMPARE(berlin.lon, 13.41);
    QCOMPARE(berlin.temp, -3);
    QCOMPARE(berlin.feelsLike, -7);
    QCOMPARE(berlin.description, u"Schneefall");
    QCOMPARE(berlin.humidity, 81);
    QCOMPARE(berlin.wind, 22);
    QCOMPARE(berlin.color, u"#60A5FA");
    // Missing keys: empty name, place 0, no weather.
    const CityWeather bare = CityWeather::fromJson(nlohmann::json::object());
    QCOMPARE(bare, CityWeather{});
}

// Number fields are strict and text fields lenient. The city counts include Kiel, so a good answer
// with one fragment gives 2 and a failed one 0.
void TestWeather::germanyAnswer_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("cities");
    QTest::newRow("two cities") << germanyBody(R"({"name":"Ulm","temp":12})") << true << 2;
    // Null is treated like a missing key, for numbers as well as text.
    QTest::newRow("nulls")
        << germanyBody(
               R"({"name":null,"lat":null,"temp":null,"feelsLike":null,"humidity":null,"wind":null})")
        << true << 2;
    QTest::newRow("any name, description and colour as text")
        << germanyBody(R"({"name":12,"description":true,"color":{"r":1}})") << true << 2;
    // A missing or null list is a successful answer without cities, not an error.
    QTest::newRow("no cities") << QByteArray("{}") << true << 0;
    QTest::newRow("cities null") << QByteArray(R"({"cities":null})") << true << 0;
    // A read error anywhere fails the whole load.
    QTest::newRow("temp 12.0") << germanyBody(R"({"name":"Ulm","temp":12.0})") << false << 0;
    QTest::newRow("temp as text") << germanyBody(R"({"name":"Ulm","temp":"12"})") << false << 0;
    // This fragment has no name or place; what fails it is the fraction alone.
    QTest::newRow("humidity 80.5") << germanyBody(R"({"humidity":80.5})") << false << 0;
    QTest::newRow("wind true") << germanyBody(R"({"wind":true})") << false << 0;
    // 4294967296 is 2^32. Cut to 32 bits it would become 0, a believable temperature, so the range
    // must be checked before narrowing.
    QTest::newRow("feelsLike beyond int")
        << germanyBody(R"({"feelsLike":4294967296})") << false << 0;
    QTest::newRow("lat as text") << germanyBody(R"({"lat":"54.3"})") << false << 0;
    QTest::newRow("city not an object") << germanyBody("[1]") << false << 0;
    QTest::newRow("cities not a list") << QByteArray(R"({"cities":{}})") << false << 0;
    QTest::newRow("body a list") << QByteArray("[]") << false << 0;
    // A parse failure must arrive as ok == false with a message; the test has no handler for an
    // exception.
    QTest::newRow("not JSON") << QByteArray("<html>") << false << 0;
}

void TestWeather::germanyAnswer() {
    QFETCH(QByteArray, body);
    const GermanyWeatherDocument doc = readGermanyWeather(body);
    QTEST(doc.ok, "ok");
    QTEST(int(doc.cities.size()), "cities");
    // The error text is filled exactly when the load fails, so callers can rely on either.
    QCOMPARE(doc.error.isEmpty(), doc.ok);
    // The message has to name the offending key. These tag comparisons repeat the row names
    // literally: renaming a row without changing them here would silently skip the extra checks.
    if (QByteArrayView(QTest::currentDataTag()) == "temp 12.0")
        QVERIFY2(doc.error.contains(u"\"temp\""), qPrintable(doc.error));
    if (QByteArrayView(QTest::currentDataTag()) == "any name, description and colour as text") {
        const CityWeather& city = doc.cities.at(1);
        QCOMPARE(city.name, u"12");
        QCOMPARE(city.description, u"true");
        // A value that is not a string is kept as its compact JSON text, in the same way as 12 and
        // true above.
        QCOMPARE(city.color, QStringLiteral(R"({"r":1})"));
    }
}

// The state service uses its own keys, such as temp_c and wind_kph. The "weather" column says
// whether the answer was readable, not whether it held values: the "nulls" row is true although
// nothing comes out of it.
void TestWeather::stateAnswer_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("weather");
    QTest::newRow("full")
        << QByteArray(
               R"({"temp_c":21,"feels_like_c":20,"description":"sonnig","humidity":40,"wind_kph":9,
            "name":"Elsewhere","lat":1,"lon":2,"color":"#000000"})")
        << true;
    QTest::newRow("only temp") << QByteArray(R"({"temp_c":21})") << true;
    QTest::newRow("nulls") << QByteArray(R"({"temp_c":null,"description":null})") << true;
    QTest::newRow("temp 21.5") << QByteArray(R"({"temp_c":21.5})") << false;
    QTest::newRow("temp 21.0") << QByteArray(R"({"temp_c":21.0})") << false;
    QTest::newRow("wind as text") << QByteArray(R"({"temp_c":21,"wind_kph":"9"})") << false;
    // Stricter than the Germany reader, which would turn the number 5 into the text "5".
    QTest::newRow("description a number")
        << QByteArray(R"({"temp_c":21,"description":5})") << false;
    QTest::newRow("a list") << QByteArray(R"([{"temp_c":21}])") << false;
    QTest::newRow("not JSON") << QByteArray("Bad Gateway") << false;
}

void TestWeather::stateAnswer() {
    QFETCH(QByteArray, body);
    QFETCH(bool, weather);
    const CityWeather city = readStateCityWeather(frankfurtOder, body);
    // Name and place always come from the city list; colour never from the answer.
    QCOMPARE(city.name, frankfurtOder.name);
    QCOMPARE(city.lat, frankfurtOder.lat);
    QCOMPARE(city.lon, frankfurtOder.lon);
    QVERIFY(!city.color);
    if (!weather) {
        // One bad field discards all the weather: with wind_kph as text, the readable temp_c of 21
        // is lost too.
        QCOMPARE(city, cityWithoutWeather(frankfurtOder));
        return;
    }
    const QByteArrayView tag(QTest::currentDataTag());
    if (tag == "full") {
        QCOMPARE(city.temp, 21);
        QCOMPARE(city.feelsLike, 20);
        QCOMPARE(city.description, u"sonnig");
        QCOMPARE(city.humidity, 40);
        QCOMPARE(city.wind, 9);
    } else if (tag == "only temp") {
        QCOMPARE(city.temp, 21);
        QVERIFY(!city.feelsLike && !city.description && !city.humidity && !city.wind);
    } else {
        // Reached by the "nulls" row: the answer was readable, yet the result equals a city
        // without weather.
        QCOMPARE(city, cityWithoutWeather(frankfurtOder));
    }
}

// The rows give both ends of the inner bands, whose upper limits are inclusive: 5 still has the
// colour of 1, and 6 starts the next band. -40 and 45 show that the outer bands are open.
void TestWeather::tempColorBands_data() {
    QTest::addColumn<int>("temp");
    QTest::addColumn<quint32>("color");
    const std::pair<int, quint32> rows[] = {
        {-40, 0xFF3B82F6}, {-5, 0xFF3B82F6}, {-4, 0xFF60A5FA}, {0, 0xFF60A5FA},  {1, 0xFF38BDF8},
        {5, 0xFF38BDF8},   {6, 0xFF22D3EE},  {10, 0xFF22D3EE}, {11, 0xFF34D399}, {15, 0xFF34D399},
        {16, 0xFFA3E635},  {20, 0xFFA3E635}, {21, 0xFFFACC15}, {25, 0xFFFACC15}, {26, 0xFFF97316},
        {30, 0xFFF97316},  {31, 0xFFEF4444}, {45, 0xFFEF4444},
    };
    // The temperature itself names the row. The buffer behind qPrintable lives until the end of
    // the statement, which suffices because newRow copies the tag.
    for (const auto& [temp, color] : rows)
        QTest::newRow(qPrintable(QString::number(temp))) << temp << color;
}

void TestWeather::tempColorBands() {
    QFETCH(int, temp);
    QTEST(tempColor(temp, std::nullopt), "color");
    // An empty colour text counts as no colour and leaves the choice to the band.
    QTEST(tempColor(temp, QString()), "color");
}

void TestWeather::tempColorTexts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<quint32>("color");  // at 12 °C, whose band is 0xFF34D399
    QTest::newRow("#RRGGBB") << QStringLiteral("#FF5252") << quint32(0xFFFF5252);
    QTest::newRow("lower case") << QStringLiteral("#ff5252") << quint32(0xFFFF5252);
    // The text becomes 0xFF80112233, whose low 32 bits are 0x80112233. The added FF drops out,
    // which is how the given alpha survives.
    QTest::newRow("#AARRGGBB keeps its alpha")
        << QStringLiteral("#80112233") << quint32(0x80112233);
    // The first "#" stands for "0xFF"; the number's low 32 bits are the colour, whatever
    // the count of digits.
    QTest::newRow("#") << QStringLiteral("#") << quint32(0x000000FF);
    // 0xFFE4F has only five digits, so the alpha ends up as 00. Short forms are not expanded digit
    // by digit as in CSS.
    QTest::newRow("#RGB") << QStringLiteral("#E4f") << quint32(0x000FFE4F);
    // 0xFF817FFDC has nine digits; dropping the topmost F leaves F817FFDC.
    QTest::newRow("seven digits") << QStringLiteral("#817FFdC") << quint32(0xF817FFDC);
    QTest::newRow("hexadecimal without #") << QStringLiteral("0x123456") << quint32(0x00123456);
    QTest::newRow("decimal") << QStringLiteral("255") << quint32(0x000000FF);
    QTest::newRow("white space around") << QStringLiteral(" #FF5252 ") << quint32(0xFFFF5252);
    // -16 in two's complement has the low 32 bits FFFFFFF0.
    QTest::newRow("negative") << QStringLiteral("-0x10") << quint32(0xFFFFFFF0);
    // With the added FF this is exactly 16 hexadecimal digits, the most that fit into 64 bits. The
    // 15 digits in a later row make 17 and fall back to the band.
    QTest::newRow("64 bits") << QStringLiteral("#FFFFFFFFFFFF00") << quint32(0xFFFFFF00);
    // What is no number falls back to the band.
    QTest::newRow("colour name") << QStringLiteral("red") << quint32(0xFF34D399);
    // Without "#" or "0x" the text is read as decimal, where F is no digit.
    QTest::newRow("hex digits without 0x") << QStringLiteral("FF5252") << quint32(0xFF34D399);
    QTest::newRow("not hexadecimal") << QStringLiteral("#12345G") << quint32(0xFF34D399);
    QTest::newRow("0x inside") << QStringLiteral("#0x1234") << quint32(0xFF34D399);
    // Only the first "#" is replaced, so the second stays inside the number and makes it invalid.
    QTest::newRow("second #") << QStringLiteral("#12#34") << quint32(0xFF34D399);
    QTest::newRow("more than 64 bits")
        << QStringLiteral("#FFFFFFFFFFFFFFF") << quint32(0xFF34D399);
    // This is 2^63, one above the signed maximum. Decimal texts stop there, although hexadecimal
    // ones may use all 64 bits.
    QTest::newRow("decimal beyond 64 bits")
        << QStringLiteral("9223372036854775808") << quint32(0xFF34D399);
}

void TestWeather::tempColorTexts() {
    QFETCH(QString, text);
    QFETCH(quint32, color);
    QCOMPARE(tempColor(12, text), color);
    // The server's colour holds without a temperature too; the band needs one.
    QCOMPARE(tempColor(std::nullopt, text), color == 0xFF34D399 ? 0xFF9E9E9E : color);
}

void TestWeather::legendUsesBandColours() {
    const QStringList labels{QStringLiteral("<0°"),    QStringLiteral("0–10°"),
                             QStringLiteral("10–20°"), QStringLiteral("20–25°"),
                             QStringLiteral("25–30°"), QStringLiteral(">30°")};
    // A temperature each label speaks of, coloured like its entry.
    const int temps[] = {-1, 8, 12, 23, 28, 33};
    // The labels and temperatures are indexed by the legend's own size, so a new legend entry
    // needs a new element in both lists.
    for (size_t i = 0; i < weatherLegend.size(); ++i) {
        QCOMPARE(weatherLegend[i].label, labels.at(qsizetype(i)));
        QCOMPARE(weatherLegend[i].color, tempColor(temps[i], std::nullopt));
    }
}

// No application object is created; the readers and colour functions are called directly and need
// no event loop.
QTEST_APPLESS_MAIN(TestWeather)
#include "test_weather.moc"
