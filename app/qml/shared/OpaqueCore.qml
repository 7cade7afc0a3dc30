import QtQuick

// The inside of a rounded panel in three plain opaque rectangles that leave out the
// rounded corners and the panel's border. The software renderer repaints nothing that
// lies behind an opaque item, so the glow's once-a-second step no longer repaints the
// panel and everything on it, only its corners. The panel's own colour must be the same
// opaque one (Theme.over), or the core would show as a patch on it.
Item {
    id: core
    property color color
    property real radius
    property real inset

    anchors.fill: parent

    Rectangle {
        x: core.radius
        y: core.inset
        width: core.width - 2 * core.radius
        height: core.radius - core.inset
        color: core.color
    }
    Rectangle {
        x: core.inset
        y: core.radius
        width: core.width - 2 * core.inset
        height: core.height - 2 * core.radius
        color: core.color
    }
    Rectangle {
        x: core.radius
        y: core.height - core.radius
        width: core.width - 2 * core.radius
        height: core.radius - core.inset
        color: core.color
    }
}
