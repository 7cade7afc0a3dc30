import QtQuick
import OlvaniFM

// The tooltip of the selected city on a weather map, edged in the city's colour: the
// name, the temperature and, unless compact, the description and the felt
// temperature, humidity and wind. A tap on it clears the selection.
Rectangle {
    id: tip
    // The selected city as the state hands it out (name, color, temp, description, details).
    property var card: ({})
    // One line (the state screen) instead of the full box (the weather tab).
    property bool compact: false
    signal tapped

    readonly property color cityColor: card.color !== undefined ? card.color : Theme.textDim
    width: compact ? 150 : 160
    height: (compact ? line.height : full.height) + 20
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
        y: 10
        width: parent.width - 20
        spacing: 6
        Rectangle { width: 8; height: 8; radius: 4; color: tip.cityColor; anchors.verticalCenter: parent.verticalCenter }
        Text {
            width: parent.width - 8 - temp.width - 2 * parent.spacing
            text: tip.card.name || ""
            color: Theme.text
            font.pixelSize: 13
            font.bold: true
            elide: Text.ElideRight
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            id: temp
            text: (tip.card.temp || "") + "°C"
            color: tip.cityColor
            font.pixelSize: 13
            font.bold: true
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    Column {
        id: full
        visible: !tip.compact
        x: 10
        y: 10
        width: parent.width - 20
        spacing: 4
        Row {
            width: parent.width
            spacing: 6
            Rectangle { width: 8; height: 8; radius: 4; color: tip.cityColor; anchors.verticalCenter: parent.verticalCenter }
            Text {
                width: parent.width - 14
                text: tip.card.name || ""
                color: Theme.text
                font.pixelSize: 13
                font.bold: true
                elide: Text.ElideRight
            }
        }
        Row {
            spacing: 2
            Text {
                id: bigTemp
                objectName: "tooltipTemp"
                text: tip.card.temp || ""
                color: tip.cityColor
                font.pixelSize: 28
                font.weight: Font.Black
            }
            Text {
                text: "°C"
                color: Theme.textDim
                font.pixelSize: 12
                anchors.baseline: bigTemp.baseline
            }
        }
        Text {
            visible: text !== ""
            width: parent.width
            text: tip.card.description || ""
            color: Theme.textSoft
            font.pixelSize: 11
            wrapMode: Text.WordWrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        Rectangle {
            visible: details.count > 0
            width: parent.width
            height: rows.height + 10
            radius: 8
            color: Theme.alpha(Theme.text, 0.05)
            Column {
                id: rows
                x: 8
                y: 5
                width: parent.width - 16
                spacing: 2
                Repeater {
                    id: details
                    model: tip.card.details || []
                    delegate: Item {
                        required property var modelData
                        width: rows.width
                        height: 16
                        Text { text: modelData.label; color: Theme.textDim; font.pixelSize: 11; anchors.verticalCenter: parent.verticalCenter }
                        Text { text: modelData.value; color: Theme.text; font.pixelSize: 11; font.bold: true; anchors { right: parent.right; verticalCenter: parent.verticalCenter } }
                    }
                }
            }
        }
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: tip.tapped()
    }
}
