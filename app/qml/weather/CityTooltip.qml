import QtQuick
import de.olvani.OlvaniFM

// The tooltip of the selected city on a weather map, edged in the city's colour: the
// name, the temperature and, unless compact, the description and the felt
// temperature, humidity and wind. A tap on it clears the selection.
// Its place assumes it is at most 130 px high (44 px compact): above the dot it must end
// 10 px over the dot's centre, so the sizes below are fixed to stay inside that.
Rectangle {
    id: tip
    // The selected city as the state hands it out (name, color, temp, description, details).
    property var card: ({})
    // One line (the state screen) instead of the full box (the weather tab).
    property bool compact: false
    signal tapped

    readonly property color cityColor: card.color !== undefined ? card.color : Theme.textDim
    width: compact ? 150 : 160
    height: (compact ? line.height : full.height) + 16
    radius: 12
    color: Theme.mapTooltip
    border.width: 1.5
    border.color: cityColor
    Accessible.role: Accessible.ToolTip
    Accessible.name: card.accessibleName || ""

    Row {
        id: line
        visible: tip.compact
        x: 10
        y: 8
        width: parent.width - 20
        spacing: Theme.space6
        Rectangle { width: 8; height: 8; radius: 4; color: tip.cityColor; anchors.verticalCenter: parent.verticalCenter }
        Text {
            width: parent.width - 8 - temp.width - 2 * parent.spacing
            text: tip.card.name || ""
            color: Theme.text
            font.pixelSize: Theme.fontBody
            font.bold: true
            elide: Text.ElideRight
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            id: temp
            text: (tip.card.temp || "") + "°C"
            color: tip.cityColor
            font.pixelSize: Theme.fontBody
            font.bold: true
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    Column {
        id: full
        visible: !tip.compact
        x: 10
        y: 8
        width: parent.width - 20
        spacing: Theme.space2
        Row {
            width: parent.width
            spacing: Theme.space6
            Rectangle { width: 8; height: 8; radius: 4; color: tip.cityColor; anchors.verticalCenter: parent.verticalCenter }
            Text {
                width: parent.width - 14
                height: 16
                text: tip.card.name || ""
                color: Theme.text
                font.pixelSize: Theme.fontBody
                font.bold: true
                elide: Text.ElideRight
                verticalAlignment: Text.AlignVCenter
            }
        }
        Row {
            spacing: Theme.space2
            Text {
                id: bigTemp
                objectName: "tooltipTemp"
                height: 28
                text: tip.card.temp || ""
                color: tip.cityColor
                font.pixelSize: Theme.fontDisplay
                font.weight: Font.Black
                verticalAlignment: Text.AlignVCenter
            }
            Text {
                text: "°C"
                color: Theme.textDim
                font.pixelSize: Theme.fontLabel
                anchors.baseline: bigTemp.baseline
            }
        }
        Text {
            visible: text !== ""
            width: parent.width
            height: 14
            text: tip.card.description || ""
            color: Theme.textSoft
            font.pixelSize: Theme.fontSmall
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
        }
        Rectangle {
            visible: details.count > 0
            width: parent.width
            height: rows.height + 6
            radius: 8
            color: Theme.alpha(Theme.text, 0.05)
            Column {
                id: rows
                x: 8
                y: 3
                width: parent.width - 16
                spacing: 0
                Repeater {
                    id: details
                    model: tip.card.details || []
                    delegate: Item {
                        required property var modelData
                        width: rows.width
                        height: 14
                        Text { text: modelData.label; color: Theme.textDim; font.pixelSize: Theme.fontSmall; anchors.verticalCenter: parent.verticalCenter }
                        Text { text: modelData.value; color: Theme.text; font.pixelSize: Theme.fontSmall; font.bold: true; anchors { right: parent.right; verticalCenter: parent.verticalCenter } }
                    }
                }
            }
        }
    }

    Rectangle {
        objectName: "hoverVeil"
        anchors.fill: parent
        radius: tip.radius
        color: Theme.hoverVeil
        visible: target.containsMouse
    }
    PointerTarget {
        id: target
        anchors.fill: parent
        onClicked: tip.tapped()
    }
}
