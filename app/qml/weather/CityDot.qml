import QtQuick
import de.olvani.OlvaniFM

// A city's dot on a weather map, a delegate of the state's `dots`: a tap, Enter or
// Space selects the city, or clears the selection when the dot is drawn selected.
// The dots follow the cities' order in the Tab chain.
Item {
    id: dot
    required property int index
    required property string name
    required property real centreX
    required property real centreY
    required property real radius
    required property color dotColor
    required property bool selected
    required property string accessibleName
    signal tapped(int row)

    objectName: "cityDot_" + name
    x: centreX - radius
    y: centreY - radius
    width: 2 * radius
    height: 2 * radius
    activeFocusOnTab: true

    Accessible.role: Accessible.Button
    Accessible.name: accessibleName
    Accessible.onPressAction: dot.tapped(dot.index)
    Keys.onReturnPressed: dot.tapped(dot.index)
    Keys.onEnterPressed: dot.tapped(dot.index)
    Keys.onSpacePressed: dot.tapped(dot.index)

    CityDotPainter {
        anchors.centerIn: parent
        width: implicitWidth
        height: implicitHeight
        color: dot.dotColor
        radius: dot.radius
        selected: dot.selected
    }
    FocusRing {
        radiusOf: dot.radius
    }
    // The hover look: a light ring around the dot.
    Rectangle {
        objectName: "hoverVeil"
        anchors.centerIn: parent
        width: 2 * dot.radius + 6
        height: width
        radius: width / 2
        color: "transparent"
        border.width: 1.5
        border.color: Theme.alpha(Theme.text, 0.7)
        visible: target.containsMouse
    }
    PointerTarget {
        id: target
        anchors.fill: parent
        onClicked: dot.tapped(dot.index)
    }
}
