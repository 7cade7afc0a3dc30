import QtQuick
import QtQuick.Layouts

// A column that fills its view while its items fit at their preferred heights, and scrolls
// where the window is too short for that: an item that fills the free height (a map) then
// keeps its preferred height instead of shrinking away under the items below it.
Flickable {
    id: view
    default property alias content: column.data
    property alias spacing: column.spacing
    // Room around the column inside the scrolled area.
    property real roomAbove: 0
    property real roomBelow: 0
    property real roomBeside: 0
    readonly property alias column: column

    contentWidth: width
    contentHeight: Math.max(height, column.implicitHeight + roomAbove + roomBelow)
    interactive: contentHeight > height
    flickableDirection: Flickable.VerticalFlick
    boundsBehavior: Flickable.StopAtBounds

    ColumnLayout {
        id: column
        x: view.roomBeside
        y: view.roomAbove
        width: Math.max(0, view.width - 2 * view.roomBeside)
        height: Math.max(0, view.contentHeight - view.roomAbove - view.roomBelow)
    }
}
