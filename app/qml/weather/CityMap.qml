import QtQuick
import de.olvani.OlvaniFM

// A weather map: the dark frame with rounded corners that the state fits and centres in
// this item, the painted layers given as children (placed at the margin, sized to the
// view area), the city dots, the selected city's tooltip, an overlay and the outlines'
// source note. A press on the frame goes to the state; a press on a dot or on the
// tooltip is theirs.
Item {
    id: map
    // The screen's state (a CityMapState).
    property var mapState
    default property alias layers: layerHolder.data
    // Items over the dots (they come after the dots in the Tab chain).
    property alias overlay: overlayHolder.data
    // The tooltip of the selected city, placed at the state's tooltipPosition.
    property Component tooltip
    readonly property alias frame: frame
    readonly property real cornerRadius: 18
    // The content is clipped to a rectangle this far in, which lies wholly inside the
    // rounded corners; the margin around the view area is wider than this.
    readonly property real clipInset: Math.ceil(cornerRadius * (1 - Math.SQRT1_2))

    Binding {
        target: map.mapState
        property: "mapSpace"
        value: Qt.size(map.width, map.height)
    }

    Rectangle {
        id: frame
        objectName: "mapFrame"
        readonly property rect area: map.mapState ? map.mapState.frame : Qt.rect(0, 0, 0, 0)
        readonly property real margin: map.mapState ? map.mapState.margin : 0
        x: area.x
        y: area.y
        width: area.width
        height: area.height
        visible: width > 0 && height > 0
        radius: map.cornerRadius
        color: Theme.mapFrame
        Accessible.role: Accessible.Graphic
        Accessible.name: "Karte"

        Item {
            anchors.fill: parent
            anchors.margins: map.clipInset
            clip: true

            Item {
                id: content
                objectName: "mapContent"
                x: -map.clipInset
                y: -map.clipInset
                width: frame.width
                height: frame.height

                MouseArea {
                    id: press
                    objectName: "mapPress"
                    // What a press here would select or open: the hand and its name.
                    property string target
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: target !== "" ? Qt.PointingHandCursor : Qt.ArrowCursor
                    onPressed: (mouse) => map.mapState.pressAt(mouse.x, mouse.y)
                    onPositionChanged: (mouse) => target = map.mapState.pressTargetAt(mouse.x, mouse.y)
                    onExited: target = ""
                }
                Item {
                    id: layerHolder
                    x: frame.margin
                    y: frame.margin
                    width: Math.max(0, frame.width - 2 * frame.margin)
                    height: Math.max(0, frame.height - 2 * frame.margin)
                }
                Repeater {
                    model: map.mapState ? map.mapState.dots : null
                    delegate: CityDot {
                        onTapped: (row) => map.mapState.tapDot(row)
                    }
                }
                Loader {
                    objectName: "tooltip"
                    active: map.mapState && map.mapState.hasSelection
                    visible: active
                    x: map.mapState ? map.mapState.tooltipPosition.x : 0
                    y: map.mapState ? map.mapState.tooltipPosition.y : 0
                    sourceComponent: map.tooltip
                }
                Item {
                    id: overlayHolder
                    anchors.fill: parent
                }
                // The hover look of the map: the name of what a press would pick.
                Rectangle {
                    objectName: "pressTarget"
                    visible: press.containsMouse && press.target !== "" && !press.pressed
                    x: Math.max(0, Math.min(press.mouseX - width / 2, content.width - width))
                    y: Math.max(0, press.mouseY - height - 14)
                    width: targetText.implicitWidth + 16
                    height: 22
                    radius: 11
                    color: Theme.alpha(Theme.window, 0.85)
                    border.width: 1
                    border.color: Theme.hairline
                    Text {
                        id: targetText
                        anchors.centerIn: parent
                        text: press.target
                        color: Theme.text
                        font.pixelSize: Theme.fontSmall
                        font.bold: true
                    }
                }
                // The outlines' source note, which the data's licence asks for in full: on a
                // frame too narrow for one line it breaks into two, and on a smaller one still
                // its type gets smaller. One line of it keeps to the bottom margin.
                FontMetrics {
                    id: noteMetrics
                    font.pixelSize: Theme.fontTiny
                }
                Text {
                    objectName: "attribution"
                    anchors { right: parent.right; bottom: parent.bottom; rightMargin: frame.margin }
                    anchors.bottomMargin: Math.max(map.clipInset, (frame.margin - noteMetrics.height) / 2)
                    // From the left edge of the clip to the right margin: a note that does not
                    // fit the view area's width takes the left margin as well.
                    width: Math.max(0, frame.width - frame.margin - map.clipInset)
                    height: Math.ceil(2 * noteMetrics.lineSpacing) + 1
                    clip: true
                    wrapMode: Text.Wrap
                    fontSizeMode: Text.Fit
                    minimumPixelSize: 5
                    horizontalAlignment: Text.AlignRight
                    verticalAlignment: Text.AlignBottom
                    text: map.mapState ? map.mapState.attribution : ""
                    color: Theme.textFaint
                    font.pixelSize: Theme.fontTiny
                }
            }
        }
    }
}
