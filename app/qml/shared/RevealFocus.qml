import QtQuick

// Keeps the keyboard focus in view: when the focus moves to an item inside
// `column`, `flickable` scrolls just far enough to show it whole, clear of
// `bottomRoom` at its bottom (the navigation bar that floats over it).
Item {
    id: reveal
    property Flickable flickable
    property Item column
    property real bottomRoom: 0
    property real margin: 12

    Connections {
        target: reveal.Window.window
        function onActiveFocusItemChanged() { reveal.revealFocusedItem() }
    }

    function revealFocusedItem() {
        const item = reveal.Window.activeFocusItem
        let p = item
        while (p && p !== column) p = p.parent
        if (!p || !flickable) return
        const r = item.mapToItem(column, 0, 0, item.width, item.height)
        const top = column.mapToItem(flickable.contentItem, 0, 0).y
        const visibleHeight = flickable.height - bottomRoom
        let y = flickable.contentY
        if (top + r.y + r.height + margin > y + visibleHeight) y = top + r.y + r.height + margin - visibleHeight
        if (top + r.y - margin < y) y = top + r.y - margin
        flickable.contentY = Math.max(0, Math.min(y, flickable.contentHeight - flickable.height))
    }
}
