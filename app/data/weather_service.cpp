/*
 * Both requests share one HTTP client and one body cap but have their own time-outs.
 * fetchGermany() passes the raw result on, failures included, while fetchCity() turns it into a
 * city record.
 */
#include "data/weather_service.h"

#include "core/germany_states.h"
#include "data/service_base_url.h"
#include "olvani/build_config.h"

namespace olvani {

Q_LOGGING_CATEGORY(lcWeather, "olvani.weather")

WeatherService::WeatherService(WeatherConfig config, QObject* parent)
    : QObject(parent), _config(std::move(config)), _http(new HttpClient(this)) {
    _config.apiBaseUrl = serviceBaseUrl(_config.apiBaseUrl, build::apiBaseUrl);
}

QUrl WeatherService::_apiUrl(const QString& path) const {
    // The path must arrive already percent-encoded; strict mode gives an invalid URL for malformed
    // input instead of repairing it.
    return QUrl::fromEncoded((_config.apiBaseUrl + path).toUtf8(), QUrl::StrictMode);
}

HttpRequestOptions WeatherService::_options(std::chrono::milliseconds timeout) const {
    HttpRequestOptions options;
    options.timeout = timeout;
    options.maxBodyBytes = _config.maxBodyBytes;
    return options;
}

QFuture<HttpResult> WeatherService::fetchGermany() {
    return _http->get(_apiUrl(QStringLiteral("/fm/api/weather/germany")),
                      _options(_config.germanyTimeout));
}

QString WeatherService::cityWeatherPath(const QString& name) {
    QByteArray value = QUrl::toPercentEncoding(name);
    // Encoding comes first, so a literal plus is already "%2B" and cannot be mistaken for a space:
    // "Bad Tölz" becomes "Bad%20T%C3%B6lz", then "Bad+T%C3%B6lz".
    value.replace("%20", "+");
    return QStringLiteral("/fm/api/weather?city=") + QString::fromLatin1(value);
}

QFuture<CityWeather> WeatherService::fetchCity(const StateCity& city) {
    return _http->get(_apiUrl(cityWeatherPath(city.name)), _options(_config.cityTimeout))
        .then([city](const HttpResult& result) {
            if (result.ok()) return readStateCityWeather(city, result.body);
            qCDebug(lcWeather).noquote()
                << QStringLiteral("weather of %1: %2")
                       .arg(city.name, result.failed()
                                           ? result.error
                                           : QStringLiteral("status %1").arg(result.status));
            return cityWithoutWeather(city);
        });
}

}  // namespace olvani
