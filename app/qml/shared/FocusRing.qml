import QtQuick
import de.olvani.OlvaniFM

// The keyboard focus of a control: a clear white ring just outside its shape.
Rectangle {
    property Item target: parent
    property real radiusOf: target && target.radius !== undefined ? target.radius : 12

    anchors.fill: target
    anchors.margins: -Theme.space4
    radius: radiusOf + 4
    color: "transparent"
    border.width: Theme.focusWidth
    border.color: Theme.focusRing
    visible: target !== null && target.activeFocus
}
