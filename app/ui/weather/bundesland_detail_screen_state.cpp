/*
 * Loads the weather of a named state's cities in parallel and gives the CityMapState base the
 * geometry and hit tests for that state's map. A name set before initState() is only stored, and
 * the first load starts there; later name changes load at once. Results, including cities left
 * without weather, reach the base together when the last request has finished.
 */
#include "ui/weather/bundesland_detail_screen_state.h"

#include "core/weather_map.h"

#include <algorithm>

namespace olvani {

BundeslandDetailScreenState::BundeslandDetailScreenState(QObject* parent)
    : BundeslandDetailScreenState(nullptr, parent) {}

BundeslandDetailScreenState::BundeslandDetailScreenState(WeatherService* service, QObject* parent)
    : CityMapState(service, parent) {}

void BundeslandDetailScreenState::setBundesland(const QString& name) {
    if (name == _name) return;
    _name = name;
    _info = bundeslandNamed(name);
    emit bundeslandChanged();
    _relayout();
    if (_complete) _loadCities();
}

void BundeslandDetailScreenState::initState() {
    _complete = true;
    _loadCities();
}

QFuture<CityWeather> BundeslandDetailScreenState::_fetchCityWeather(const StateCity& city) {
    // Without a service the city still gets a finished future, so it takes the normal path and is
    // counted as missing.
    if (!_service()) return QtFuture::makeReadyFuture(cityWithoutWeather(city));
    return _service()->fetchCity(city);
}

QFuture<void> BundeslandDetailScreenState::_loadCities() {
    _setLoading(true);
    // An unknown name gives an empty list; whenAll then finishes at once with no cities and no
    // problem reported.
    const QList<StateCity> list = stateCities().value(_name);
    QList<QFuture<CityWeather>> requests;
    requests.reserve(list.size());
    for (const StateCity& city : list) requests.append(_fetchCityWeather(city));
    // Passing this as context runs the continuation in this object's thread and drops it if the
    // object is destroyed first.
    return QtFuture::whenAll(requests.begin(), requests.end())
        .then(this, [this, list](const QList<QFuture<CityWeather>>& done) {
            QList<CityWeather> results;
            results.reserve(done.size());
            for (qsizetype i = 0; i < done.size(); ++i) {
                const QFuture<CityWeather>& f = done.at(i);
                // A cancelled or failed request holds no result to read, so a placeholder takes
                // its place. Futures keep the order of the requests, so index i names the same
                // city in list.
                results.append(f.resultCount() > 0 ? f.result() : cityWithoutWeather(list.at(i)));
            }
            const auto missing = std::count_if(results.cbegin(), results.cend(),
                                               [](const CityWeather& c) { return !c.temp; });
            if (missing > 0)
                qCInfo(lcWeather) << _name << ":" << missing << "of" << results.size()
                                  << "cities without weather";
            // Must come before results is moved away below, since it reads the size: 3 of 8 cities
            // without a temperature reports 3 and 8.
            _setProblem(missing > 0 ? Problem::CitiesMissing : Problem::None, int(missing),
                        int(results.size()));
            _setCities(std::move(results), false);
        });
}

MapFrame BundeslandDetailScreenState::_fitFrame(QSizeF space) const {
    return _info ? stateMapFrame(_box(), space) : MapFrame{};
}

CityMapLook BundeslandDetailScreenState::_look() const {
    return {_box(), stateFrameMargin, 6, 8};
}

QPointF BundeslandDetailScreenState::_tooltipTopLeft(QPointF cityPoint, QSizeF area) const {
    return stateTooltipTopLeft(cityPoint, area);
}

QString BundeslandDetailScreenState::_pressTarget(QPointF point, QSizeF area) const {
    // The same hit test as in _handleTap, so the press target and the tapped city agree; a
    // negative index means no city was hit.
    const qsizetype city = stateMapTap(cities(), _box(), area, point);
    return city >= 0 ? cities().at(city).name : QString();
}

void BundeslandDetailScreenState::_handleTap(QPointF point, QSizeF area) {
    const qsizetype city = stateMapTap(cities(), _box(), area, point);
    // A tap that hits no city clears the selection.
    _setSelected(city >= 0 ? std::optional<CityWeather>(cities().at(city)) : std::nullopt);
}

}  // namespace olvani
