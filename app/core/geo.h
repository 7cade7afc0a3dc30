// Geometry of the weather maps: the linear projection between latitude/longitude and
// a view area, the map frame that fixes a map's aspect ratio, the point-in-outline test
// and the dot fields the map painters draw.
#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>
#include <span>

namespace olvani {

struct BundeslandInfo;

// A WGS84 position in degrees, latitude first.
struct LatLon {
    double lat = 0;
    double lon = 0;

    bool operator==(const LatLon&) const = default;
};

struct GeoBox {
    double minLat = 0;
    double maxLat = 0;
    double minLon = 0;
    double maxLon = 0;
};

// North up and linear in both axes over `box` and a view area of `area`. Points outside
// the box map outside the area; nothing clamps them.
QPointF latLonToXY(const GeoBox& box, double lat, double lon, QSizeF area);
LatLon xyToLatLon(const GeoBox& box, QPointF point, QSizeF area);

// Even-odd test with a ray toward increasing longitude. A vertex exactly on the point's
// latitude counts as south of it and a crossing exactly at its longitude does not count:
// on an axis-parallel rectangle the southern and western sides are inside, the northern
// and eastern ones outside. A NaN coordinate is never inside.
bool pointInPolygon(std::span<const LatLon> polygon, double lat, double lon);

// The rectangle a map is drawn in, centred in the space it was fitted into; the view area
// of the projection is the frame less `margin` on every side.
struct MapFrame {
    QRectF frame;  // in the coordinates of the space
    double margin = 0;

    QSizeF viewArea() const;
    // A press at `framePoint` (frame coordinates) as a point of the view area; none on the
    // margin. Left and top edges of the view area belong to it, right and bottom do not.
    std::optional<QPointF> viewAreaPoint(QPointF framePoint) const;
};

inline constexpr double germanyFrameRatio = 0.74;
inline constexpr double germanyFrameMargin = 24;
inline constexpr double stateFrameMargin = 20;

// Width:height of a state's map: the box's extent with longitude shortened by the cosine
// of its middle latitude.
double stateFrameRatio(const GeoBox& box);
// The largest frame of `ratio` that fits into `space`, centred.
MapFrame fitMapFrame(double ratio, double margin, QSizeF space);
MapFrame germanyMapFrame(QSizeF space);
MapFrame stateMapFrame(const GeoBox& box, QSizeF space);

// A field of dots on a regular grid, kept inside an outline: columns at x = first,
// first + pitch, ... while x < width, rows likewise.
struct DotField {
    std::span<const LatLon> outline;
    GeoBox box;
    double first = 0;
    double pitch = 1;
    double radius = 1;
};

DotField germanyDotField();
DotField stateDotField(const BundeslandInfo& state);

// The centres of the field's dots in a view area of `area`, column by column, each row
// from the top. Equal to testing every grid point with pointInPolygon, but it computes the
// outline's crossings once per row.
QList<QPointF> dotGrid(const DotField& field, QSizeF area);

}  // namespace olvani
