// The weather of the map's cities: the record both map screens show, its two readers (the
// whole-country answer and the per-city answer), the colour of a city's dot and the legend.
#pragma once

#include "core/live_data.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>
#include <stdexcept>

namespace olvani {

struct StateCity;

// A value the weather tab's answer must not hold; it fails the whole load.
class WeatherReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct CityWeather {
    QString name;  // never null; empty when the answer has none
    double lat = 0;
    double lon = 0;
    std::optional<int> temp;  // whole °C; a city without it gets no dot
    std::optional<int> feelsLike;
    OptText description;
    std::optional<int> humidity;  // whole percent
    std::optional<int> wind;      // whole km/h
    OptText color;                // "#RRGGBB" or "#AARRGGBB" chosen by the server

    // One city object of the weather tab's answer ("name", "lat", "lon", "temp",
    // "feelsLike", "description", "humidity", "wind", "color"). Missing or null keys give
    // the defaults; "temp", "feelsLike", "humidity" and "wind" must be JSON integers (12.0
    // and "12" are errors) and "lat"/"lon" numbers, else it throws WeatherReadError.
    static CityWeather fromJson(const nlohmann::json& object);

    bool operator==(const CityWeather&) const = default;
};

// The weather tab's answer (status 200): an object whose "cities" (missing or null:
// none) is an array of city objects. Fails as a whole on anything else.
struct GermanyWeatherDocument {
    bool ok = false;
    QList<CityWeather> cities;  // in the answer's order
    QString error;
};
GermanyWeatherDocument readGermanyWeather(QByteArrayView body);

// A city of a state's screen before or without an answer: its name and place, no weather.
CityWeather cityWithoutWeather(const StateCity& city);
// The per-city answer (status 200) for `city`: an object with "temp_c", "feels_like_c",
// "humidity", "wind_kph" (integer or null) and "description" (text or null); missing
// keys count as null. Anything else, a wrong type in any key included, gives
// cityWithoutWeather(city). Name and place always come from `city`.
CityWeather readStateCityWeather(const StateCity& city, QByteArrayView body);

// The colour (0xAARRGGBB) of a city's dot: the server's `color` when it reads as a number
// once its first "#" stands for "0xFF" (the number's low 32 bits: "#RRGGBB" is opaque,
// "#AARRGGBB" keeps its alpha), else by temperature band; grey without a temperature.
quint32 tempColor(std::optional<int> temp, const OptText& color);

struct LegendEntry {
    QStringView label;
    quint32 color;
};
// The weather tab's legend: six of the nine band colours with their labels.
inline constexpr std::array<LegendEntry, 6> weatherLegend{{
    {u"<0°", 0xFF60A5FA},
    {u"0–10°", 0xFF22D3EE},
    {u"10–20°", 0xFF34D399},
    {u"20–25°", 0xFFFACC15},
    {u"25–30°", 0xFFF97316},
    {u">30°", 0xFFEF4444},
}};

}  // namespace olvani
