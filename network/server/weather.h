// Synthesised weather: deterministic for a city, a date and an hour, plausible for the season.
#pragma once

#include <ctime>
#include <nlohmann/json.hpp>

#include "data_files.h"

namespace olvani::net {

struct Weather {
    int temp = 0;       // °C
    int feelsLike = 0;  // °C
    int humidity = 0;   // %
    int wind = 0;       // km/h
    std::string description;
};

// The weather of a city at the local date and hour of t.
Weather synthWeather(const City& city, std::time_t t);

// "#RRGGBB" for a temperature, by the weather map's bands.
std::string tempColorHex(int temp);

// {"cities": [...]} with "name", "lat", "lon", "temp", "feelsLike", "description", "humidity",
// "wind", "color" per city, plus the city without measurements.
nlohmann::json germanyWeather(const NetworkData& data, std::time_t t);

// "temp_c", "feels_like_c", "description", "humidity", "wind_kph" for one city.
nlohmann::json cityWeather(const City& city, std::time_t t);

}  // namespace olvani::net
