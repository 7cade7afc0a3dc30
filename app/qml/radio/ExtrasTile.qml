import QtQuick
import de.olvani.OlvaniFM

// The last cell of the station grid: leads to the weather tab.
Rectangle {
    id: tile
    signal tapped

    radius: Theme.cardRadius
    color: Theme.alpha(Theme.weather, 0.12)
    border.width: 1.5
    border.color: Theme.alpha(Theme.weather, 0.5)
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: "Wetter & mehr"
    Accessible.description: "Blitzer, Stau & Infos"
    Accessible.onPressAction: tile.tapped()
    Keys.onReturnPressed: tile.tapped()
    Keys.onEnterPressed: tile.tapped()
    Keys.onSpacePressed: tile.tapped()

    FocusRing {}

    Column {
        anchors.centerIn: parent
        width: parent.width - 20
        spacing: Theme.space8
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 64
            height: 64
            radius: 32
            color: Theme.alpha(Theme.weather, 0.2)
            border.width: 1
            border.color: Theme.alpha(Theme.weather, 0.6)
            Icon {
                anchors.centerIn: parent
                name: "cloud"
                size: 32
                color: Theme.weather
            }
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: "Wetter & mehr"
            color: Theme.text
            font.pixelSize: Theme.fontTitle
            font.bold: true
            elide: Text.ElideRight
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: "Blitzer, Stau & Infos"
            color: Theme.textDim
            font.pixelSize: Theme.fontSmall
            elide: Text.ElideRight
        }
    }
    Rectangle {
        objectName: "hoverVeil"
        anchors.fill: parent
        radius: tile.radius
        color: Theme.hoverVeil
        visible: target.containsMouse
    }
    PointerTarget {
        id: target
        anchors.fill: parent
        onClicked: tile.tapped()
    }
}
