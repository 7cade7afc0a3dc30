/*
 * Converts the remembered window place to and from JSON, and fits a window's content and frame
 * into the usable screen area. Reading is strict about position and size and gives nothing on a
 * bad value, while fitting works on plain rectangles and knows nothing of the stored form.
 */
#include "core/window_place.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace olvani {

std::optional<WindowPlace> readWindowPlace(const QByteArray& json) {
    if (json.size() > windowPlaceMaxBytes) return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    const QJsonObject o = doc.object();
    for (const char* key : {"x", "y", "width", "height"}) {
        // A missing key is not a double, and 1.5 fails because toInt() gives 0 for a fraction.
        const QJsonValue v = o.value(QLatin1String(key));
        // Whole numbers within the range of screen coordinates.
        if (!v.isDouble() || v.toDouble() != double(v.toInt()) || qAbs(v.toInt()) > 1'000'000)
            return std::nullopt;
    }
    WindowPlace place;
    place.framePosition = QPoint(o.value(u"x").toInt(), o.value(u"y").toInt());
    place.size = QSize(o.value(u"width").toInt(), o.value(u"height").toInt());
    if (place.size.width() < 1 || place.size.height() < 1) return std::nullopt;
    // Unlike the four numbers this key is optional: missing or not a boolean, it counts as false.
    place.maximized = o.value(u"maximized").toBool(false);
    return place;
}

// The keys must match those readWindowPlace() looks up. No range is checked here, so a size of 0
// would be written but refused on reading.
QByteArray writeWindowPlace(const WindowPlace& place) {
    const QJsonObject o{{u"x"_qs, place.framePosition.x()},
                        {u"y"_qs, place.framePosition.y()},
                        {u"width"_qs, place.size.width()},
                        {u"height"_qs, place.size.height()},
                        {u"maximized"_qs, place.maximized}};
    return QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
}

QRect fitContent(QRect content, QMargins frame, QRect available, QSize minimum) {
    const QSize room = available.size().shrunkBy(frame);
    // `minimum` is applied last, so it wins over the room.
    const QSize size = content.size().boundedTo(room).expandedTo(minimum);
    // For 1200 × 700 at (100, 50), frame margins of 4, 30, 4, 4 (left, top, right, bottom) and a
    // 1000 × 800 screen at the origin, the content shrinks to 992 × 700. The outer rectangle
    // starts at (96, 20), moves left to 0, and the content returned starts at (4, 50).
    QRect outer(content.topLeft() - QPoint(frame.left(), frame.top()), size.grownBy(frame));
    // Right and bottom first, so that a frame larger than the room keeps its top-left
    // corner (and its title bar) on the screen.
    outer.moveRight(std::min(outer.right(), available.right()));
    outer.moveBottom(std::min(outer.bottom(), available.bottom()));
    outer.moveLeft(std::max(outer.left(), available.left()));
    outer.moveTop(std::max(outer.top(), available.top()));
    return outer.marginsRemoved(frame);
}

}  // namespace olvani
