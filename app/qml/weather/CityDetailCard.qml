import QtQuick
import QtQuick.Layouts
import de.olvani.OlvaniFM

// The selected city's card below a weather map, edged in the city's colour: name and
// temperature, the description, and on the weather tab up to three chips (felt
// temperature, humidity, wind). It does not react to taps.
Rectangle {
    id: card
    // The selected city as the state hands it out (name, color, temp, description, details).
    property var city: ({})
    property bool showChips: true

    readonly property color cityColor: city.color !== undefined ? city.color : Theme.textDim
    implicitHeight: column.implicitHeight + 28
    radius: 16
    color: Theme.alpha(Theme.surface, 0.85)
    border.width: 1.5
    border.color: Theme.alpha(cityColor, 0.7)
    Accessible.role: Accessible.Pane
    Accessible.name: city.accessibleName || ""

    Column {
        id: column
        x: 16
        y: 14
        width: parent.width - 32
        spacing: Theme.space8

        RowLayout {
            width: parent.width
            spacing: Theme.space10
            Rectangle { width: 12; height: 12; radius: 6; color: card.cityColor }
            Text {
                Layout.fillWidth: true
                text: card.city.name || ""
                color: Theme.text
                font.pixelSize: Theme.fontHeading
                font.bold: true
                elide: Text.ElideRight
            }
            Text {
                objectName: "cardTemp"
                text: (card.city.temp || "") + "°C"
                color: card.cityColor
                font.pixelSize: Theme.fontHero
                font.weight: Font.Black
            }
        }
        Text {
            visible: text !== ""
            width: parent.width
            text: card.city.description || ""
            color: Theme.textSoft
            font.pixelSize: Theme.fontBody
            wrapMode: Text.WordWrap
        }
        Row {
            id: chips
            visible: card.showChips && chipRepeater.count > 0
            width: parent.width
            spacing: Theme.space8
            Repeater {
                id: chipRepeater
                model: card.city.details || []
                delegate: Rectangle {
                    required property var modelData
                    width: (chips.width - (chipRepeater.count - 1) * chips.spacing) / chipRepeater.count
                    height: 32
                    radius: 10
                    color: Theme.alpha(Theme.text, 0.06)
                    Row {
                        anchors { left: parent.left; leftMargin: Theme.space8; right: parent.right; rightMargin: Theme.space8; verticalCenter: parent.verticalCenter }
                        spacing: 5
                        Icon {
                            id: chipIcon
                            name: modelData.kind === CityDetail.FeelsLike ? "thermostat"
                                : modelData.kind === CityDetail.Humidity ? "water_drop" : "air"
                            size: 15
                            color: Theme.textDim
                        }
                        Text {
                            width: parent.width - chipIcon.width - parent.spacing
                            text: modelData.chip
                            color: Theme.text
                            font.pixelSize: Theme.fontLabel
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                }
            }
        }
    }
}
