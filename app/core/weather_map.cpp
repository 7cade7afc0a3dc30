/*
 * Turns a position on a weather map into a city or state, and a projected city into a corner for
 * its tooltip. A press on the country map first checks the outline of the state named by the
 * selection, then nearby cities, then states in a fixed order; a press on a single state's map
 * looks for cities only. The label search follows that same order, so the points it accepts open
 * the state they stand for. The state order and the label points are built on first use and kept,
 * and both use indices into the list from bundeslaender().
 */
#include "core/weather_map.h"

#include "core/germany_states.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace olvani {

// Starting bestDistance at `radius` lets one strict comparison serve as both the radius test and
// the search for the nearest. With radius 28 and distances 30, 12 and 12, index 0 is too far,
// index 1 is taken and index 2 does not replace it.
qsizetype nearestCity(const QList<CityWeather>& cities, const GeoBox& box, QSizeF area,
                      QPointF point, double radius) {
    qsizetype best = -1;
    double bestDistance = radius;
    for (qsizetype i = 0; i < cities.size(); ++i) {
        const CityWeather& city = cities.at(i);
        // A city without a temperature has no dot, so it must not catch a press either.
        if (!city.temp) continue;
        const QPointF d = latLonToXY(box, city.lat, city.lon, area) - point;
        const double distance = std::hypot(d.x(), d.y());
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

const QList<qsizetype>& stateTapOrder() {
    // The enclosed states come first, the rest in list order. If the two sat at 2 and 4 in a list
    // of six, the order would be 2, 4, 0, 1, 3, 5.
    static const QList<qsizetype> order = [] {
        // Berlin and Bremen lie wholly inside Brandenburg and Niedersachsen: they go first.
        const QList<BundeslandInfo>& states = bundeslaender();
        QList<qsizetype> inner;
        QList<qsizetype> others;
        for (const QStringView name : {u"Berlin", u"Bremen"}) {
            // Subtracting constData() gives an index only because the pointer points into this
            // same list; a name that is not found is left out.
            if (const BundeslandInfo* state = bundeslandNamed(name))
                inner.append(state - states.constData());
        }
        for (qsizetype i = 0; i < states.size(); ++i) {
            if (!inner.contains(i)) others.append(i);
        }
        return inner + others;
    }();
    return order;
}

namespace {

// Distance from `p` to the segment a-b, with longitude shortened by `lonScale`.
double segmentDistance(LatLon p, LatLon a, LatLon b, double lonScale) {
    const QPointF pp(p.lon * lonScale, p.lat);
    const QPointF pa(a.lon * lonScale, a.lat);
    const QPointF d = QPointF(b.lon * lonScale, b.lat) - pa;
    const double length2 = QPointF::dotProduct(d, d);
    // The projection of `p` onto the line, clamped so that the nearest point stays between a and
    // b. A segment of zero length takes t = 0, which avoids dividing by zero and measures the
    // distance to a.
    const double t =
        length2 > 0 ? std::clamp(QPointF::dotProduct(pp - pa, d) / length2, 0.0, 1.0) : 0.0;
    const QPointF e = pa + t * d - pp;
    return std::hypot(e.x(), e.y());
}

LatLon computeLabelPoint(qsizetype index) {
    const QList<BundeslandInfo>& states = bundeslaender();
    const BundeslandInfo& state = states.at(index);
    const GeoBox box = state.box();
    // A degree of longitude is shorter than one of latitude by the cosine of the latitude, about
    // 0.63 at 51°. Without this factor, distances to eastern and western borders would count too
    // much.
    const double lonScale = std::cos((box.minLat + box.maxLat) / 2 * std::numbers::pi / 180);
    const auto inside = [](const BundeslandInfo& s, LatLon p) {
        // The cheap bounding-box test spares most grid points the walk round the polygon.
        return p.lat >= s.minLat && p.lat <= s.maxLat && p.lon >= s.minLon && p.lon <= s.maxLon &&
               pointInPolygon(s.polygon, p.lat, p.lon);
    };
    // Inside this state and in none the tap order tests before it.
    const auto resolvesHere = [&](LatLon p) {
        if (!inside(state, p)) return false;
        for (const qsizetype i : stateTapOrder()) {
            if (i == index) return true;
            if (inside(states.at(i), p)) return false;
        }
        return false;
    };
    // The grid point farthest from the outline among those a press resolves to this state.
    constexpr int steps = 24;
    // The centre of the box remains the answer when no grid point resolves to this state.
    LatLon best{(box.minLat + box.maxLat) / 2, (box.minLon + box.maxLon) / 2};
    // Below any real distance, so the first accepted point replaces the centre even if it lies on
    // the outline.
    double bestDistance = -1;
    // Running from 1 to 23 skips the edges of the box and leaves 23 × 23 candidates.
    for (int i = 1; i < steps; ++i) {
        for (int j = 1; j < steps; ++j) {
            const LatLon p{box.minLat + (box.maxLat - box.minLat) * i / steps,
                           box.minLon + (box.maxLon - box.minLon) * j / steps};
            if (!resolvesHere(p)) continue;
            // The distance to the outline is that to its nearest segment, so the minimum is taken
            // here and the maximum over the grid points below.
            double distance = std::numeric_limits<double>::max();
            for (qsizetype k = 1; k < state.polygon.size(); ++k)
                distance = std::min(distance, segmentDistance(p, state.polygon.at(k - 1),
                                                              state.polygon.at(k), lonScale));
            if (distance > bestDistance) {
                best = p;
                bestDistance = distance;
            }
        }
    }
    return best;
}

}  // namespace

LatLon stateLabelPoint(qsizetype index) {
    static const QList<LatLon> points = [] {
        QList<LatLon> all;
        for (qsizetype i = 0; i < bundeslaender().size(); ++i) all.append(computeLabelPoint(i));
        return all;
    }();
    // value() gives a default LatLon for an index outside the list, where at() would assert.
    return points.value(index);
}

GermanyMapTap germanyMapTap(const QList<CityWeather>& cities, QSizeF area, QPointF point,
                            QStringView selected) {
    // This must come before the city search, which would otherwise pick the selected city again. A
    // selection that names no state, or a press outside the outline, goes on to the ordinary
    // tests.
    if (const BundeslandInfo* cityState =
            selected.isEmpty() ? nullptr : bundeslandNamed(selected)) {
        const LatLon at = xyToLatLon(germanyBounds, point, area);
        if (pointInPolygon(cityState->polygon, at.lat, at.lon))
            return {GermanyMapTap::Action::openState, cityState - bundeslaender().constData()};
    }
    const qsizetype city = nearestCity(cities, germanyBounds, area, point, germanyTapRadius);
    if (city >= 0) return {GermanyMapTap::Action::selectCity, city};
    if (const qsizetype state = germanyStateAt(area, point); state >= 0)
        return {GermanyMapTap::Action::openState, state};
    return {};
}

qsizetype germanyStateAt(QSizeF area, QPointF point) {
    const LatLon at = xyToLatLon(germanyBounds, point, area);
    const QList<BundeslandInfo>& states = bundeslaender();
    for (const qsizetype i : stateTapOrder()) {
        if (pointInPolygon(states.at(i).polygon, at.lat, at.lon)) return i;
    }
    return -1;
}

qsizetype stateMapTap(const QList<CityWeather>& cities, const GeoBox& stateBox, QSizeF area,
                      QPointF point) {
    return nearestCity(cities, stateBox, area, point, stateTapRadius);
}

QPointF germanyTooltipTopLeft(QPointF cityPoint, QSizeF area) {
    const double margin = germanyFrameMargin;
    const double frameWidth = area.width() + 2 * margin;
    const double cy = cityPoint.y() + margin;
    // The dot's y is already in frame coordinates. With cy = 100 the place above would start at
    // -40, so for a margin of zero or more the tooltip starts at 118 instead.
    double top = cy - 10 - 130;
    if (top < margin) top = cy + 10 + 8;
    double left = cityPoint.x() + margin - germanyTooltipWidth / 2;
    if (left < margin) left = margin;
    if (left + germanyTooltipWidth > frameWidth) left = frameWidth - germanyTooltipWidth - margin;
    return {left, top};
}

QPointF stateTooltipTopLeft(QPointF cityPoint, QSizeF area) {
    const double margin = stateFrameMargin;
    const double cy = cityPoint.y() + margin;
    double top = cy - 10 - 44;
    if (top < margin) top = cy + 10 + 8;
    // std::clamp needs its lower bound not to exceed its upper one. In an area 100 wide the right
    // limit would fall 50 below the margin, so max() raises it and the tooltip starts at the
    // margin.
    const double rightmost = std::max(margin, area.width() + margin - stateTooltipWidth);
    const double left =
        std::clamp(cityPoint.x() + margin - stateTooltipWidth / 2, margin, rightmost);
    return {left, top};
}

}  // namespace olvani
