// What a press on a weather map means and where a city's tooltip goes, for the Germany
// map of the weather tab and the map of a single state. Points are in view-area
// coordinates (the frame less its margin) unless said otherwise.
#pragma once

#include "core/geo.h"
#include "core/weather.h"

#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QStringView>

namespace olvani {

inline constexpr double germanyTapRadius = 28;
inline constexpr double stateTapRadius = 30;

// The index of the city with a temperature nearest to `point` and closer than `radius`,
// of equal distances the first; -1 when there is none. Cities are projected over `box`.
qsizetype nearestCity(const QList<CityWeather>& cities, const GeoBox& box, QSizeF area,
                      QPointF point, double radius);

struct GermanyMapTap {
    enum class Action { selectCity, openState, clearSelection };
    Action action = Action::clearSelection;
    qsizetype index = -1;  // into the cities (selectCity) or bundeslaender() (openState)
};

// A press on the Germany map: the nearest city within 28 px; else the state under the
// point, testing Berlin and Bremen before the states that enclose them; else nothing.
// A city-state (Berlin, Hamburg, Bremen) lies almost wholly within 28 px of its own
// city, so a press inside its outline while `selected` names its city opens the state.
GermanyMapTap germanyMapTap(const QList<CityWeather>& cities, QSizeF area, QPointF point,
                            QStringView selected = {});
// The state under a point of the Germany map (an index into bundeslaender()), Berlin and
// Bremen before the states that enclose them; -1 outside every state.
qsizetype germanyStateAt(QSizeF area, QPointF point);
// A press on a state's map: the index of the nearest city within 30 px, or -1 to clear.
qsizetype stateMapTap(const QList<CityWeather>& cities, const GeoBox& stateBox, QSizeF area,
                      QPointF point);

// The order in which the Germany map tests the states: indices into bundeslaender().
const QList<qsizetype>& stateTapOrder();

// A point well inside the state `index` of bundeslaender() that a press on the Germany map
// resolves to that state (no state earlier in the tap order contains it): the place of the
// state's keyboard button. Computed once.
LatLon stateLabelPoint(qsizetype index);

inline constexpr double germanyTooltipWidth = 160;
inline constexpr double stateTooltipWidth = 150;

// Top-left corner, in frame coordinates, of the tooltip of a city projected to
// `cityPoint`: above the dot unless that leaves the top margin, then below it; centred
// over the dot but kept off the side margins.
QPointF germanyTooltipTopLeft(QPointF cityPoint, QSizeF area);
QPointF stateTooltipTopLeft(QPointF cityPoint, QSizeF area);

}  // namespace olvani
