// libFuzzer target: arbitrary bytes into the two weather readers of the map screens and
// through the colours of the records they build.
#include "core/germany_states.h"
#include "core/weather.h"

#include <cstddef>
#include <cstdint>

using namespace olvani;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView body(reinterpret_cast<const char*>(data), qsizetype(size));

    const GermanyWeatherDocument germany = readGermanyWeather(body);
    if (germany.ok != germany.error.isEmpty()) __builtin_trap();
    if (!germany.ok && !germany.cities.isEmpty()) __builtin_trap();  // all or nothing
    qsizetype sink = germany.error.size();
    for (const CityWeather& city : germany.cities)
        sink += city.name.size() + qsizetype(tempColor(city.temp, city.color) & 1);

    const StateCity city{QStringLiteral("Frankfurt (Oder)"), 52.35, 14.55};
    const CityWeather answer = readStateCityWeather(city, body);
    if (answer.name != city.name || answer.color) __builtin_trap();
    sink += answer.description.value_or(QString()).size();
    sink += qsizetype(tempColor(answer.temp, std::nullopt) & 1);

    volatile qsizetype keep = sink;
    (void)keep;
    return 0;
}
