/*
 * Computes made-up but repeatable weather. synthWeather() hashes the city's name with the local
 * date, and once more with the hour added, and draws its values from the two hashes; the JSON
 * functions only format the result. No state is kept, so equal inputs give equal weather in every
 * call.
 */
#include "weather.h"

#include <cmath>
#include <cstdint>

namespace olvani::net {
namespace {

uint64_t fnv1a(const std::string& s) {
    uint64_t h = 1469598103934665603ULL;
    for (unsigned char c : s) {
        h ^= c;
        h *= 1099511628211ULL;
    }
    return h;
}

// A value in [0, 1) from the hash and a salt.
double unit(uint64_t h, int salt) {
    // The salt lets one hash yield several unrelated values; two quantities drawn with the same
    // hash and salt would move together.
    h ^= static_cast<uint64_t>(salt) * 0x9E3779B97F4A7C15ULL;
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    // The shift leaves 53 bits, which a double holds exactly, and the divisor is 2^53, so the
    // result stays below 1.
    return static_cast<double>(h >> 11) / 9007199254740992.0;
}

// Mean German day temperature per month, °C.
constexpr double kMonthMean[12] = {1, 2, 5, 9, 14, 17, 19, 19, 15, 10, 5, 2};

}  // namespace

Weather synthWeather(const City& city, std::time_t t) {
    std::tm tm{};
    // Date and hour follow the process's time zone, so a different zone setting changes the
    // weather for the same t.
    localtime_r(&t, &tm);
    char key[32];
    std::strftime(key, sizeof key, "|%Y-%m-%d|%H", &tm);
    // The day's character comes from the date alone (a mild day stays mild for every hour);
    // the hour adds a little noise.
    const uint64_t day = fnv1a(city.name + key);
    char dayKey[32];
    std::strftime(dayKey, sizeof dayKey, "|%Y-%m-%d", &tm);
    const uint64_t dayOnly = fnv1a(city.name + dayKey);

    const double seasonal = kMonthMean[tm.tm_mon];
    // Warmest at 15:00 with +4 degrees, coldest at 03:00 with -4.
    const double diurnal = 4.0 * std::cos((tm.tm_hour - 15) * M_PI / 12.0);
    // Half a degree colder per degree of latitude north of 50.5: latitude 54.5 gives -2.
    const double north = -(city.lat - 50.5) * 0.5;
    const double altitude = -city.elevation * 0.0065;
    // Shifts the whole day by up to 4 degrees either way; the hourly noise stays within 1.
    const double dayOffset = (unit(dayOnly, 1) - 0.5) * 8.0;
    const double hourNoise = (unit(day, 2) - 0.5) * 2.0;
    const double temp = seasonal + diurnal + north + altitude + dayOffset + hourNoise;

    Weather w;
    w.temp = static_cast<int>(std::lround(temp));
    // Ranges from 3 to 38, since the drawn sum stays below 36; humidity likewise runs from 50 to
    // 94.
    w.wind = 3 + static_cast<int>(unit(dayOnly, 3) * 30 + unit(day, 4) * 6);
    w.humidity = 50 + static_cast<int>(unit(dayOnly, 5) * 40 + unit(day, 6) * 5);
    // Uses the unrounded temperature. At 10 degrees or less, a wind of 20 takes off 3 degrees.
    const double windChill = temp <= 10 ? w.wind * 0.15 : 0;
    const double heat = temp >= 26 ? (w.humidity - 40) * 0.05 : 0;
    w.feelsLike = static_cast<int>(std::lround(temp - windChill + heat));

    const bool night = tm.tm_hour < 7 || tm.tm_hour >= 20;
    const double cloud = unit(dayOnly, 7);
    const double rain = unit(day, 8);
    // Cloud is fixed for the day while rain is drawn hourly, so a very cloudy day alternates
    // between wet hours and "Bedeckt".
    if (cloud > 0.8 && rain > 0.5) {
        if (w.temp <= 1)
            w.description = "Schneefall";
        else if (w.temp >= 22 && tm.tm_mon >= 4 && tm.tm_mon <= 8)
            w.description = "Gewitter";
        else
            w.description = rain > 0.8 ? "Regen" : "Leichter Regen";
    } else if (cloud > 0.65) {
        w.description = "Bedeckt";
    } else if (cloud > 0.45) {
        w.description = w.humidity > 85 && w.wind < 10 ? "Nebel" : "Bewölkt";
    } else if (cloud > 0.25) {
        w.description = "Leicht bewölkt";
    } else {
        w.description = night ? "Klar" : "Sonnig";
    }
    return w;
}

// Upper bounds are inclusive: 5 still gets "#38BDF8", 6 gets "#22D3EE".
std::string tempColorHex(int temp) {
    if (temp <= -5) return "#3B82F6";
    if (temp <= 0) return "#60A5FA";
    if (temp <= 5) return "#38BDF8";
    if (temp <= 10) return "#22D3EE";
    if (temp <= 15) return "#34D399";
    if (temp <= 20) return "#A3E635";
    if (temp <= 25) return "#FACC15";
    if (temp <= 30) return "#F97316";
    return "#EF4444";
}

nlohmann::json germanyWeather(const NetworkData& data, std::time_t t) {
    nlohmann::json cities = nlohmann::json::array();
    for (const auto& c : data.germanyCities) {
        const Weather w = synthWeather(c, t);
        cities.push_back({{"name", c.name},
                          {"lat", c.lat},
                          {"lon", c.lon},
                          {"temp", w.temp},
                          {"feelsLike", w.feelsLike},
                          {"description", w.description},
                          {"humidity", w.humidity},
                          {"wind", w.wind},
                          {"color", tempColorHex(w.temp)}});
    }
    // Appended as loaded, without synthesised values.
    if (!data.noDataCity.is_null()) cities.push_back(data.noDataCity);
    return {{"cities", cities}};
}

nlohmann::json cityWeather(const City& city, std::time_t t) {
    const Weather w = synthWeather(city, t);
    return {{"temp_c", w.temp},
            {"feels_like_c", w.feelsLike},
            {"description", w.description},
            {"humidity", w.humidity},
            {"wind_kph", w.wind}};
}

}  // namespace olvani::net
