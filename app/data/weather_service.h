// The weather on the API: the cities the server picks for the whole country (the
// weather tab) and the weather of one city (a state's screen asks for each of its
// cities). The service owns the HTTP client and each request's time-out; the map
// states read the answers and show them.
#pragma once

#include "core/weather.h"
#include "data/http_client.h"

#include <QFuture>
#include <QLoggingCategory>
#include <QObject>
#include <QString>

#include <chrono>

namespace olvani {

Q_DECLARE_LOGGING_CATEGORY(lcWeather)

struct StateCity;

struct WeatherConfig {
    QString apiBaseUrl;                                // empty: the build constant
    std::chrono::milliseconds germanyTimeout{12'000};  // the weather tab's one request
    std::chrono::milliseconds cityTimeout{10'000};     // each city of a state's screen
    qint64 maxBodyBytes = 2 * 1024 * 1024;
};

class WeatherService : public QObject {
    Q_OBJECT
public:
    explicit WeatherService(WeatherConfig config = {}, QObject* parent = nullptr);

    const WeatherConfig& config() const { return _config; }

    // GET /fm/api/weather/germany; 200 is a success.
    QFuture<HttpResult> fetchGermany();
    // GET the weather of `city`. Always yields a record: without weather when the request
    // fails in any way.
    QFuture<CityWeather> fetchCity(const StateCity& city);

    // "/fm/api/weather?city=" with the name form-encoded (UTF-8, a space as "+").
    static QString cityWeatherPath(const QString& name);

private:
    QUrl _apiUrl(const QString& path) const;
    HttpRequestOptions _options(std::chrono::milliseconds timeout) const;

    WeatherConfig _config;
    HttpClient* _http;
};

}  // namespace olvani
