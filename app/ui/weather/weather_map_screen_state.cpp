/*
 * Turns one weather request into the cities of the Germany map, and presses on that map into a
 * selection or a request to open a state. A fetch runs from _fetchWeather() to _applyWeather(),
 * which either records a problem or hands the parsed cities to the base class. Presses are decided
 * by germanyMapTap() from the cities, the area, the point and the selected city's name. Keyboard
 * buttons and the selected dot reach a state through openState() too, so its name check covers
 * them all.
 */
#include "ui/weather/weather_map_screen_state.h"

#include "core/germany_states.h"
#include "core/weather_map.h"

#include <QColor>

namespace olvani {

WeatherMapScreenState::WeatherMapScreenState(QObject* parent)
    : WeatherMapScreenState(nullptr, parent) {}

WeatherMapScreenState::WeatherMapScreenState(WeatherService* service, QObject* parent)
    : CityMapState(service, parent) {}

QVariantList WeatherMapScreenState::legend() {
    QVariantList entries;
    for (const LegendEntry& entry : weatherLegend) {
        // fromRgba() keeps the alpha of the packed colour, which QColor's constructor from a QRgb
        // would drop.
        entries.append(QVariantMap{{QStringLiteral("label"), entry.label.toString()},
                                   {QStringLiteral("color"), QColor::fromRgba(entry.color)}});
    }
    return entries;
}

QVariantList WeatherMapScreenState::stateButtons() const {
    QVariantList buttons;
    // Without a frame there is no area to project into; frameChanged makes bindings read the list
    // again.
    if (frame().isEmpty()) return buttons;
    const QList<BundeslandInfo>& states = bundeslaender();
    for (const qsizetype i : stateTapOrder()) {
        const LatLon at = stateLabelPoint(i);
        // The projection counts from the view area's corner, the buttons from the frame's: a label
        // projected to (0, 0) is placed at (margin, margin).
        const QPointF p =
            latLonToXY(germanyBounds, at.lat, at.lon, viewArea()) + QPointF(margin(), margin());
        buttons.append(QVariantMap{{QStringLiteral("name"), states.at(i).name},
                                   {QStringLiteral("x"), p.x()},
                                   {QStringLiteral("y"), p.y()}});
    }
    return buttons;
}

QFuture<void> WeatherMapScreenState::_fetchWeather() {
    _setLoading(true);
    QFuture<HttpResult> answer;
    if (_service()) {
        answer = _service()->fetchGermany();
    } else {
        // A missing service becomes a finished result with an error, so the continuation below
        // handles it like an answer and callers still get a future.
        HttpResult none;
        none.error = QStringLiteral("no weather service");
        answer = QtFuture::makeReadyFuture(none);
    }
    // With `this` as context the result is applied on this object's thread, and not at all once
    // the object is destroyed.
    return answer.then(this, [this](const HttpResult& result) { _applyWeather(result); });
}

void WeatherMapScreenState::_applyWeather(const HttpResult& result) {
    // On any failure the cities stay as they were.
    if (result.failed()) {
        qCWarning(lcWeather).noquote() << QStringLiteral("Weather fetch error: ") + result.error;
        _setProblem(Problem::Unreachable);
        _setLoading(false);
        return;
    }
    if (!result.ok()) {
        qCWarning(lcWeather) << "weather answered with status" << result.status;
        _setProblem(Problem::ServerStatus);
        _setLoading(false);
        return;
    }
    // Not const, so that the cities can be moved out below.
    GermanyWeatherDocument doc = readGermanyWeather(result.body);
    if (!doc.ok) {
        qCWarning(lcWeather).noquote() << QStringLiteral("Weather fetch error: ") + doc.error;
        _setProblem(Problem::BadAnswer);
        _setLoading(false);
        return;
    }
    _setProblem(Problem::None);
    _setCities(std::move(doc.cities), false);
}

void WeatherMapScreenState::openState(const QString& name) {
    // An unknown name is dropped here, so stateRequested carries only names that bundeslandNamed()
    // finds.
    if (!bundeslandNamed(name)) return;
    emit stateRequested(name);
}

// Names what _handleTap() would act on at the same point; both must pass the same arguments to
// germanyMapTap(), or the target named and the action taken drift apart.
QString WeatherMapScreenState::_pressTarget(QPointF point, QSizeF area) const {
    const GermanyMapTap tap =
        germanyMapTap(cities(), area, point, selectedCity() ? selectedCity()->name : QString());
    // The action decides which list the index belongs to: index 3 is the fourth city for
    // selectCity, but the fourth state for openState.
    switch (tap.action) {
        case GermanyMapTap::Action::selectCity:
            return cities().at(tap.index).name;
        case GermanyMapTap::Action::openState:
            return bundeslaender().at(tap.index).name;
        case GermanyMapTap::Action::clearSelection:
            break;
    }
    return {};
}

void WeatherMapScreenState::_tapSelectedDot() {
    if (selectedCity() && bundeslandNamed(selectedCity()->name))
        openState(selectedCity()->name);
    else
        _setSelected(std::nullopt);
}

MapFrame WeatherMapScreenState::_fitFrame(QSizeF space) const {
    return germanyMapFrame(space);
}

CityMapLook WeatherMapScreenState::_look() const {
    return {germanyBounds, germanyFrameMargin, 5, 7};
}

QPointF WeatherMapScreenState::_tooltipTopLeft(QPointF cityPoint, QSizeF area) const {
    return germanyTooltipTopLeft(cityPoint, area);
}

void WeatherMapScreenState::_handleTap(QPointF point, QSizeF area) {
    const GermanyMapTap tap =
        germanyMapTap(cities(), area, point, selectedCity() ? selectedCity()->name : QString());
    switch (tap.action) {
        case GermanyMapTap::Action::selectCity:
            // Selecting replaces an earlier selection directly, with no clearing step between.
            _setSelected(cities().at(tap.index));
            return;
        case GermanyMapTap::Action::openState:
            openState(bundeslaender().at(tap.index).name);
            return;
        case GermanyMapTap::Action::clearSelection:
            _setSelected(std::nullopt);
            return;
    }
}

}  // namespace olvani
