import QtQuick
import de.olvani.OlvaniFM

// The frosted bottom navigation bar: one item per entry, the current one on a
// violet pill; the highlight moves in 300 ms (ease-out cubic).
Item {
    id: nav
    objectName: "glassNavBar"
    property int currentIndex: 0
    property list<NavItemData> items
    // The content behind the bar, blurred where the renderer can.
    property Item blurSource
    signal itemTapped(int index)

    readonly property real itemWidth: width / Math.max(1, items.length)
    readonly property bool canBlur: GraphicsInfo.api !== GraphicsInfo.Software && blurSource !== null
    // The bar's own rectangle in the blur source's coordinates: what the blur samples.
    readonly property rect blurRect: {
        const source = nav.blurSource
        if (!source)
            return Qt.rect(0, 0, 0, 0)
        // mapFromItem() records no dependencies: the positions read here make the
        // rectangle follow the bar when the layout moves it (a resize, the first layout).
        const moved = [nav.x, nav.y, nav.width, nav.height, source.x, source.y]
        return source.mapFromItem(nav, 0, 0, nav.width, nav.height)
    }

    height: Theme.navBarHeight
    Accessible.role: Accessible.PageTabList
    Accessible.name: "Navigation"

    Loader {
        objectName: "frostedBlur"
        anchors.fill: parent
        active: nav.canBlur
        source: "shared/FrostedBlur.qml"
        onLoaded: {
            item.source = Qt.binding(() => nav.blurSource)
            item.sourceRect = Qt.binding(() => nav.blurRect)
        }
    }
    // The tint, with rounded top corners.
    Rectangle {
        anchors { left: parent.left; right: parent.right; top: parent.top; bottom: parent.bottom; bottomMargin: -radius }
        radius: 24
        color: nav.canBlur ? Theme.alpha(Theme.window, 0.6) : Theme.alpha(Theme.navBar, 0.9)
        border.width: 1
        border.color: Theme.hairline
    }

    Rectangle {
        id: highlight
        objectName: "highlight"
        y: 10
        x: nav.currentIndex * nav.itemWidth + (nav.itemWidth - width) / 2
        width: Math.min(nav.itemWidth - 16, 120)
        height: 50
        radius: 16
        color: Theme.alpha(Theme.accentLight, 0.2)
        border.width: 1
        border.color: Theme.alpha(Theme.accentLight, 0.4)
        Behavior on x { NumberAnimation { duration: 300; easing.type: Easing.OutCubic } }
    }

    Row {
        anchors { left: parent.left; right: parent.right; top: parent.top }
        Repeater {
            model: nav.items
            delegate: Item {
                id: entry
                required property var modelData
                required property int index
                readonly property bool current: index === nav.currentIndex
                property color tint: current ? Theme.accentLight : Theme.textDim
                width: nav.itemWidth
                height: 70
                activeFocusOnTab: true
                Accessible.role: Accessible.PageTab
                Accessible.name: modelData.label
                Accessible.selected: current
                Accessible.onPressAction: nav.itemTapped(index)
                Keys.onReturnPressed: nav.itemTapped(index)
                Keys.onEnterPressed: nav.itemTapped(index)
                Keys.onSpacePressed: nav.itemTapped(index)

                Behavior on tint { ColorAnimation { duration: 300; easing.type: Easing.OutCubic } }

                // The hover look: a faint pill where the highlight would be.
                Rectangle {
                    objectName: "hoverVeil"
                    y: 10
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: highlight.width
                    height: highlight.height
                    radius: highlight.radius
                    color: Theme.hoverVeil
                    visible: target.containsMouse
                }

                Rectangle {
                    anchors.centerIn: column
                    width: column.width + 16
                    height: column.height + 8
                    radius: 10
                    visible: entry.activeFocus
                    color: "transparent"
                    border.width: Theme.focusWidth
                    border.color: Theme.focusRing
                }
                Column {
                    id: column
                    anchors.centerIn: parent
                    spacing: Theme.space2
                    Icon {
                        anchors.horizontalCenter: parent.horizontalCenter
                        name: entry.modelData.icon
                        size: 24
                        color: entry.tint
                    }
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: entry.modelData.label
                        color: entry.tint
                        font.pixelSize: Theme.fontSmall
                        font.bold: entry.current
                    }
                }
                PointerTarget {
                    id: target
                    anchors.fill: parent
                    onClicked: nav.itemTapped(entry.index)
                }
            }
        }
    }
}
