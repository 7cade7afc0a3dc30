/*
 * Reads weather answers in JSON and picks the colour for a temperature. readGermanyWeather is
 * strict: one wrongly typed number in a city throws WeatherReadError, which it catches and turns
 * into the document's error text. readStateCityWeather is lenient: an unusable answer gives back
 * the city with its name and place but no weather. Both rest on readInteger, where null means "no
 * value" and is not an error. tempColor prefers a colour text that can be read and falls back on
 * the temperature.
 */
#include "core/weather.h"

#include "core/documents.h"
#include "core/germany_states.h"

#include <nlohmann/json.hpp>

#include <limits>

namespace olvani {
namespace {

using nlohmann::json;

// Reads a value that is null or has the right type into `out`; false on a wrong type.
bool readInteger(const json& value, std::optional<int>& out) {
    // Cleared first, so that null and a wrong type both leave no old value behind; the return
    // value tells the two apart.
    out.reset();
    if (value.is_null()) return true;
    // Must come before the signed test, because is_number_integer() is also true for unsigned
    // values, and one above the signed 64-bit range would wrap when read as signed.
    if (value.is_number_unsigned()) {
        const auto u = value.get<json::number_unsigned_t>();
        if (u > json::number_unsigned_t(std::numeric_limits<int>::max())) return false;
        out = int(u);
        return true;
    }
    if (value.is_number_integer()) {
        // Outside int a JSON integer is no temperature, humidity or wind either.
        const auto i = value.get<json::number_integer_t>();
        if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max())
            return false;
        out = int(i);
        return true;
    }
    // Floating-point numbers end here too: 21.5 is refused, not rounded.
    return false;
}

bool readText(const json& value, OptText& out) {
    out.reset();
    if (value.is_null()) return true;
    if (!value.is_string()) return false;
    out = asStr(value);
    return true;
}

QString valueText(const json& value) {
    // The replace handler puts U+FFFD in place of invalid UTF-8. The default handler would throw
    // json's own exception, which the catch in readGermanyWeather does not cover.
    return QString::fromStdString(value.dump(-1, ' ', false, json::error_handler_t::replace));
}

// Being noreturn, it lets callers go on below the check knowing that the type is right. The
// three-argument arg() fills all places in one pass, so a "%1" inside the value's text stays as it
// is.
[[noreturn]] void wrongType(const char* key, const char* expected, const json& value) {
    throw WeatherReadError(
        QStringLiteral("\"%1\" is not %2: %3")
            .arg(QLatin1StringView(key), QLatin1StringView(expected), valueText(value))
            .toStdString());
}

// Despite the name, null is accepted and gives none; only a wrong type throws.
std::optional<int> requiredInteger(const json& object, const char* key) {
    const json& value = jsonMember(object, key);
    std::optional<int> result;
    if (!readInteger(value, result)) wrongType(key, "an integer", value);
    return result;
}

// Null counts as 0. Whole numbers are accepted as well as fractions.
double coordinate(const json& object, const char* key) {
    const json& value = jsonMember(object, key);
    if (value.is_null()) return 0;
    if (!value.is_number()) wrongType(key, "a number", value);
    return value.get<double>();
}

// Unlike readText, this does not reject other types: whatever is not null goes through asStr.
OptText anyText(const json& object, const char* key) {
    const json& value = jsonMember(object, key);
    if (value.is_null()) return std::nullopt;
    return asStr(value);
}

int hexValue(QChar c) {
    if (c >= u'0' && c <= u'9') return c.unicode() - u'0';
    if (c >= u'a' && c <= u'f') return c.unicode() - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c.unicode() - u'A' + 10;
    return -1;
}

// A 64-bit integer in the forms the server's colour texts may take: white space around it, an
// optional sign, then "0x" and up to 16 hexadecimal digits (all 64 bits, so the highest one
// may be set) or decimal digits within the signed 64-bit range. None for anything else.
std::optional<quint64> parseInteger(QStringView text) {
    text = text.trimmed();
    bool negative = false;
    if (!text.isEmpty() && (text.front() == u'-' || text.front() == u'+')) {
        negative = text.front() == u'-';
        text = text.mid(1);
    }
    quint64 value = 0;
    if (text.startsWith(u"0x") || text.startsWith(u"0X")) {
        const QStringView digits = text.mid(2);
        // Sixteen digits fill the 64 bits exactly, so the shift below cannot push a set bit out.
        // Leading zeros count towards the limit.
        if (digits.isEmpty() || digits.size() > 16) return std::nullopt;
        for (const QChar c : digits) {
            const int d = hexValue(c);
            if (d < 0) return std::nullopt;
            value = value << 4 | quint64(d);
        }
    } else {
        if (text.isEmpty()) return std::nullopt;
        // A negative number may be one larger in magnitude, as the signed range reaches from -2^63
        // to 2^63 - 1.
        const quint64 limit = negative ? quint64(std::numeric_limits<qint64>::max()) + 1
                                       : quint64(std::numeric_limits<qint64>::max());
        for (const QChar c : text) {
            if (c < u'0' || c > u'9') return std::nullopt;
            const quint64 d = c.unicode() - u'0';
            // Tests for overflow before multiplying. With the positive limit 9223372036854775807,
            // the prefix 922337203685477580 may still take a 7, but for an 8 the bound drops to
            // 922337203685477579 and the text is refused.
            if (value > (limit - d) / 10) return std::nullopt;
            value = value * 10 + d;
        }
    }
    // "-1" becomes 64 set bits, which colorFromText cuts down to 0xFFFFFFFF.
    return negative ? ~value + 1 : value;  // two's complement, as the integer's bits
}

// The server's colour: its first "#" stands for "0xFF", the rest is read as an integer and
// its low 32 bits are the colour. So "#RRGGBB" is the opaque 0xFFRRGGBB, and "#AARRGGBB"
// keeps its own alpha (the "FF" falls above the low 32 bits).
std::optional<quint32> colorFromText(QStringView text) {
    QString number = text.toString();
    const qsizetype hash = number.indexOf(u'#');
    // "#803B82F6" becomes "0xFF803B82F6", whose low 32 bits are 0x803B82F6. Without a "#" nothing
    // is added, so "3B82F6" is read as decimal and fails at the B.
    if (hash >= 0) number.replace(hash, 1, QStringLiteral("0xFF"));
    const std::optional<quint64> value = parseInteger(number);
    if (!value) return std::nullopt;
    return quint32(*value & 0xFFFFFFFFu);
}

}  // namespace

// Throws WeatherReadError for a non-object or a wrongly typed number, so callers must catch it.
CityWeather CityWeather::fromJson(const json& object) {
    if (!object.is_object())
        throw WeatherReadError("a city is not an object: " + valueText(object).toStdString());
    CityWeather city;
    city.name = asStr(jsonMember(object, "name"));
    city.lat = coordinate(object, "lat");
    city.lon = coordinate(object, "lon");
    city.temp = requiredInteger(object, "temp");
    city.feelsLike = requiredInteger(object, "feelsLike");
    city.description = anyText(object, "description");
    city.humidity = requiredInteger(object, "humidity");
    city.wind = requiredInteger(object, "wind");
    city.color = anyText(object, "color");
    return city;
}

GermanyWeatherDocument readGermanyWeather(QByteArrayView body) {
    GermanyWeatherDocument doc;
    const std::optional<json> value = parseDocument(body, doc.error);
    if (!value) return doc;
    if (!value->is_object()) {
        doc.error =
            QStringLiteral("expected an object, got %1").arg(QLatin1StringView(value->type_name()));
        return doc;
    }
    // Null passes as an empty list: its size is 0 and the loop below does not run, so the document
    // is ok without cities. An object has to be refused, since iterating it would walk its member
    // values.
    const json& cities = jsonMember(*value, "cities");
    if (!cities.is_null() && !cities.is_array()) {
        doc.error = QStringLiteral("\"cities\" is not a list: %1")
                        .arg(QLatin1StringView(cities.type_name()));
        return doc;
    }
    try {
        // Filled apart from the document, so that a bad city halfway leaves doc.cities untouched;
        // `ok` is set last for the same reason.
        QList<CityWeather> list;
        list.reserve(qsizetype(cities.size()));
        for (const json& element : cities) list.append(CityWeather::fromJson(element));
        doc.cities = std::move(list);
        doc.ok = true;
    } catch (const WeatherReadError& e) {
        doc.error = QString::fromStdString(e.what());
    }
    return doc;
}

CityWeather cityWithoutWeather(const StateCity& city) {
    CityWeather weather;
    weather.name = city.name;
    weather.lat = city.lat;
    weather.lon = city.lon;
    return weather;
}

// The name and place always come from `city`, not from the answer. The parser's error text is
// dropped, and the colour is not read, which leaves the choice to the temperature in tempColor.
CityWeather readStateCityWeather(const StateCity& city, QByteArrayView body) {
    CityWeather weather = cityWithoutWeather(city);
    QString error;
    const std::optional<json> value = parseDocument(body, error);
    if (!value || !value->is_object()) return weather;
    // Read into a copy, because the chain below stops at the first wrong type with some fields
    // already filled. Returning `weather` then gives all or nothing, while a null field alone just
    // stays empty.
    CityWeather read = weather;
    const json& answer = *value;
    const bool ok = readInteger(jsonMember(answer, "temp_c"), read.temp) &&
                    readInteger(jsonMember(answer, "feels_like_c"), read.feelsLike) &&
                    readText(jsonMember(answer, "description"), read.description) &&
                    readInteger(jsonMember(answer, "humidity"), read.humidity) &&
                    readInteger(jsonMember(answer, "wind_kph"), read.wind);
    return ok ? read : weather;
}

quint32 tempColor(std::optional<int> temp, const OptText& color) {
    if (color && !color->isEmpty()) {
        // A text that is no colour falls through to the temperature instead of failing.
        if (const auto parsed = colorFromText(*color)) return *parsed;
    }
    if (!temp) return 0xFF9E9E9E;
    const int t = *temp;
    // The upper bounds are inclusive and must stay in rising order, as the first match wins: 5
    // gives 0xFF38BDF8, 6 gives 0xFF22D3EE, and 31 or more reaches the last line.
    if (t <= -5) return 0xFF3B82F6;
    if (t <= 0) return 0xFF60A5FA;
    if (t <= 5) return 0xFF38BDF8;
    if (t <= 10) return 0xFF22D3EE;
    if (t <= 15) return 0xFF34D399;
    if (t <= 20) return 0xFFA3E635;
    if (t <= 25) return 0xFFFACC15;
    if (t <= 30) return 0xFFF97316;
    return 0xFFEF4444;
}

}  // namespace olvani
