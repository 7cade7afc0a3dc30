/*
 * Converts between positions on the globe and points of a map, fits map frames into a space and
 * computes the dots that fill an outline. The frame functions settle the size first; the view area
 * left inside the margin is then the area that the projections and dotGrid() work on.
 * pointInPolygon() and dotGrid() share one edge-crossing helper, which keeps their answers equal.
 */
#include "core/geo.h"

#include "core/germany_states.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace olvani {

namespace {

// The inverse projection's two halves: a grid row's latitude and a grid column's longitude
// are computed once each, the same way for every caller.
double latAt(const GeoBox& box, double y, double h) {
    // y grows downward while latitude grows upward, so y = 0 is maxLat and y = h is minLat.
    return box.maxLat - (y / h) * (box.maxLat - box.minLat);
}

double lonAt(const GeoBox& box, double x, double w) {
    return box.minLon + (x / w) * (box.maxLon - box.minLon);
}

// Where the edge (a, b) crosses latitude `lat`, if it does.
std::optional<double> crossing(const LatLon& a, const LatLon& b, double lat) {
    // Horizontal edges also end here, because both ends compare alike, so the division below never
    // sees equal latitudes. From (50, 10) to (52, 14), latitude 51 is crossed at 4 * 1 / 2 + 10 =
    // 12.
    if ((a.lat > lat) == (b.lat > lat)) return std::nullopt;
    return (b.lon - a.lon) * (lat - a.lat) / (b.lat - a.lat) + a.lon;
}

}  // namespace

QPointF latLonToXY(const GeoBox& box, double lat, double lon, QSizeF area) {
    return {(lon - box.minLon) / (box.maxLon - box.minLon) * area.width(),
            (box.maxLat - lat) / (box.maxLat - box.minLat) * area.height()};
}

LatLon xyToLatLon(const GeoBox& box, QPointF point, QSizeF area) {
    return {latAt(box, point.y(), area.height()), lonAt(box, point.x(), area.width())};
}

bool pointInPolygon(std::span<const LatLon> polygon, double lat, double lon) {
    bool inside = false;
    // j starts at the last vertex, which closes the outline without repeating the first one. For
    // an empty polygon j wraps around, but the loop body never runs.
    for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const std::optional<double> x = crossing(polygon[i], polygon[j], lat);
        if (x && lon < *x) inside = !inside;
    }
    return inside;
}

QSizeF MapFrame::viewArea() const {
    return {frame.width() - 2 * margin, frame.height() - 2 * margin};
}

std::optional<QPointF> MapFrame::viewAreaPoint(QPointF framePoint) const {
    const QSizeF area = viewArea();
    const QPointF p = framePoint - QPointF(margin, margin);
    // A frame smaller than its two margins has a negative view area, and this test then rejects
    // all points.
    if (p.x() < 0 || p.y() < 0 || p.x() >= area.width() || p.y() >= area.height())
        return std::nullopt;
    return p;
}

double stateFrameRatio(const GeoBox& box) {
    const double middle = (box.maxLat + box.minLat) / 2 * std::numbers::pi / 180;
    return (box.maxLon - box.minLon) * std::cos(middle) / (box.maxLat - box.minLat);
}

MapFrame fitMapFrame(double ratio, double margin, QSizeF space) {
    double w = space.width();
    double h = w / ratio;
    // The full width is tried first. With ratio 0.74 in 740 x 500, the height would be 1000, so it
    // becomes 500, the width 370 and the left edge 185.
    if (h > space.height()) {
        h = space.height();
        w = ratio * h;
    }
    const QPointF topLeft((space.width() - w) / 2, (space.height() - h) / 2);
    return {QRectF(topLeft, QSizeF(w, h)), margin};
}

MapFrame germanyMapFrame(QSizeF space) {
    return fitMapFrame(germanyFrameRatio, germanyFrameMargin, space);
}

MapFrame stateMapFrame(const GeoBox& box, QSizeF space) {
    return fitMapFrame(stateFrameRatio(box), stateFrameMargin, space);
}

DotField germanyDotField() {
    return {germanyOutline(), germanyBounds, 4, 8, 1.4};
}

DotField stateDotField(const BundeslandInfo& state) {
    // The field only views the outline, so the polygon's storage must outlive it.
    return {state.polygon, state.box(), 3.5, 7, 1.3};
}

QList<QPointF> dotGrid(const DotField& field, QSizeF area) {
    // Written as a negation so that a NaN pitch is refused too; a pitch of zero would never reach
    // the far edge.
    if (!(field.pitch > 0) || field.outline.empty()) return {};
    const double w = area.width();
    const double h = area.height();
    // Multiplying instead of adding up the pitch keeps rounding errors from accumulating across
    // the grid.
    const auto at = [&field](size_t k) { return field.first + double(k) * field.pitch; };
    std::vector<double> lons;
    for (size_t k = 0; at(k) < w; ++k) lons.push_back(lonAt(field.box, at(k), w));
    std::vector<double> lats;
    for (size_t k = 0; at(k) < h; ++k) lats.push_back(latAt(field.box, at(k), h));
    if (lons.empty() || lats.empty()) return {};

    // inside[row * columns + column]. A grid point lies inside when an odd number of the
    // outline's crossings of its row lie east of it (lon < crossing).
    const size_t columns = lons.size();
    std::vector<char> inside(lats.size() * columns, 0);
    std::vector<double> crossings;
    const std::span<const LatLon> outline = field.outline;
    for (size_t row = 0; row < lats.size(); ++row) {
        crossings.clear();
        for (size_t i = 0, j = outline.size() - 1; i < outline.size(); j = i++) {
            if (const auto x = crossing(outline[i], outline[j], lats[row])) crossings.push_back(*x);
        }
        if (crossings.empty()) continue;
        std::sort(crossings.begin(), crossings.end());
        for (size_t column = 0; column < columns; ++column) {
            // upper_bound skips crossings equal to the longitude, matching the strict comparison
            // in pointInPolygon(). With crossings 10, 12, 14 and 15, longitude 13 has two to the
            // east and is outside; longitude 10 has three and is inside.
            const auto east = crossings.end() -
                              std::upper_bound(crossings.begin(), crossings.end(), lons[column]);
            inside[row * columns + column] = east % 2;
        }
    }

    QList<QPointF> dots;
    for (size_t column = 0; column < columns; ++column) {
        for (size_t row = 0; row < lats.size(); ++row) {
            if (inside[row * columns + column]) dots.append(QPointF(at(column), at(row)));
        }
    }
    return dots;
}

}  // namespace olvani
