// Where the main window lies and how large it is, as remembered between runs, and
// how a window is fitted into a screen's usable area (the screen less its panels).
#pragma once

#include <QByteArray>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

namespace olvani {

struct WindowPlace {
    QPoint framePosition;  // top-left corner of the window manager's frame
    QSize size;            // the content, without the frame
    bool maximized = false;

    bool operator==(const WindowPlace&) const = default;
};

// The largest file readWindowPlace() is given; anything larger is not ours.
inline constexpr qint64 windowPlaceMaxBytes = 4096;

// A JSON object {"x", "y", "width", "height", "maximized"}; none for anything else,
// a size below 1 × 1 included.
std::optional<WindowPlace> readWindowPlace(const QByteArray& json);
QByteArray writeWindowPlace(const WindowPlace& place);

// The content rectangle nearest to `content` whose frame (`frame` around it) lies
// within `available`: as large as it was where the room allows, never below
// `minimum`, then moved inside (a window larger than the room keeps its top-left
// corner, title bar included, on the screen).
QRect fitContent(QRect content, QMargins frame, QRect available, QSize minimum);

}  // namespace olvani
