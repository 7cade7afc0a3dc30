#include "ui/weather/city_map_state.h"

#include "core/germany_states.h"
#include "ui/app_globals.h"

#include <cmath>

namespace olvani {

namespace {

bool finite(QSizeF size) {
    return std::isfinite(size.width()) && std::isfinite(size.height()) && size.width() > 0 &&
           size.height() > 0;
}

}  // namespace

CityMapState::CityMapState(WeatherService* service, QObject* parent)
    : QObject(parent),
      _weather(service ? service : AppGlobals::instance()->weather()),
      _dots(new CityDotModel(this)) {}

CityMapState::~CityMapState() = default;

void CityMapState::componentComplete() {
    initState();
}

QString CityMapState::attribution() {
    return mapAttribution.toString();
}

QVariantMap CityMapState::selectedCard() const {
    return _selected ? toVariant(buildCityCard(*_selected)) : QVariantMap();
}

void CityMapState::setMapSpace(QSizeF space) {
    if (space == _space) return;
    _space = space;
    emit mapSpaceChanged();
    _relayout();
}

void CityMapState::pressAt(double x, double y) {
    if (const auto point = _frame.viewAreaPoint(QPointF(x, y)))
        _handleTap(*point, _frame.viewArea());
}

QString CityMapState::pressTargetAt(double x, double y) const {
    const auto point = _frame.viewAreaPoint(QPointF(x, y));
    return point ? _pressTarget(*point, _frame.viewArea()) : QString();
}

void CityMapState::tapDot(int row) {
    const QList<CityDotRow>& rows = _dots->rows();
    if (row < 0 || row >= rows.size()) return;
    const CityDotRow& dot = rows.at(row);
    if (dot.selected)
        _tapSelectedDot();
    else
        _setSelected(_cities.value(dot.city));
}

void CityMapState::clearSelection() {
    _setSelected(std::nullopt);
}

void CityMapState::_setLoading(bool loading) {
    if (loading == _loading) return;
    _loading = loading;
    emit loadingChanged();
    _update();
}

void CityMapState::_setCities(QList<CityWeather> cities, bool loading) {
    _cities = std::move(cities);
    const bool loadingChanges = loading != _loading;
    _loading = loading;
    emit citiesChanged();
    if (loadingChanges) emit loadingChanged();
    _update();
    _relayout();
}

void CityMapState::_setSelected(std::optional<CityWeather> city) {
    if (city == _selected) return;
    _selected = std::move(city);
    emit selectionChanged();
    _relayout();
}

void CityMapState::_setProblem(Problem problem, int missingCities, int citiesAsked) {
    if (problem == _problem && missingCities == _missingCities && citiesAsked == _citiesAsked)
        return;
    _problem = problem;
    _missingCities = missingCities;
    _citiesAsked = citiesAsked;
    emit problemChanged();
}

void CityMapState::_update() {
    const bool show = _loadingView();
    if (show == _showLoading) return;
    _showLoading = show;
    emit showLoadingChanged();
}

void CityMapState::_relayout() {
    const MapFrame frame = finite(_space) ? _fitFrame(_space) : MapFrame{};
    if (frame.frame != _frame.frame || frame.margin != _frame.margin) {
        _frame = frame;
        emit frameChanged();
    }
    const CityMapLook look = _look();
    const QSizeF area = _frame.viewArea();
    const std::optional<QString> name =
        _selected ? std::optional<QString>(_selected->name) : std::nullopt;
    _dots->setRows(_frame.frame.isEmpty() ? QList<CityDotRow>{}
                                          : buildCityDots(_cities, name, look, area));
    QPointF tooltip;
    if (_selected)
        tooltip = _tooltipTopLeft(latLonToXY(look.box, _selected->lat, _selected->lon, area), area);
    if (tooltip != _tooltipPosition) {
        _tooltipPosition = tooltip;
        emit tooltipPositionChanged();
    }
}

}  // namespace olvani
