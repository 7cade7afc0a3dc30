import QtQuick
import QtQuick.Layouts

// A column that fills its view while its items fit at their preferred heights, and scrolls
// where the window is too short for that: an item that fills the free height (a map) then
// keeps its preferred height instead of shrinking away under the items below it. The
// keyboard's focus moving to an item out of view scrolls it in.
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

    // The keyboard's focus on an item of the column scrolled away brings it into view.
    Connections {
        target: view.Window.window
        function onActiveFocusItemChanged() { view.showFocused() }
    }
    function showFocused() {
        const item = view.Window.activeFocusItem
        if (!item || !view.interactive) return
        let inside = item.parent
        while (inside && inside !== view.contentItem) inside = inside.parent
        if (!inside) return
        const r = item.mapToItem(view.contentItem, 0, 0, item.width, item.height)
        const bottom = view.contentY + view.height - view.roomBelow
        if (r.y < view.contentY)
            view.contentY = Math.max(0, r.y - view.roomAbove)
        else if (r.y + r.height > bottom)
            view.contentY = Math.min(view.contentHeight - view.height,
                                     r.y + r.height - view.height + view.roomBelow)
    }

    ColumnLayout {
        id: column
        x: view.roomBeside
        y: view.roomAbove
        width: Math.max(0, view.width - 2 * view.roomBeside)
        height: Math.max(0, view.contentHeight - view.roomAbove - view.roomBelow)
    }
}
