import QtQuick

// The last cell of the station grid: leads to the weather tab.
Rectangle {
    id: tile
    signal tapped

    radius: 18
    color: "#1F22D3EE"
    border.width: activeFocus ? 2.5 : 1.5
    border.color: "#8022D3EE"
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: "Wetter & mehr"
    Accessible.description: "Blitzer, Stau & Infos"
    Accessible.onPressAction: tile.tapped()
    Keys.onReturnPressed: tile.tapped()
    Keys.onEnterPressed: tile.tapped()

    Column {
        anchors.centerIn: parent
        width: parent.width - 20
        spacing: 8
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 64
            height: 64
            radius: 32
            color: "#3322D3EE"
            border.width: 1
            border.color: "#9922D3EE"
            Icon {
                anchors.centerIn: parent
                name: "cloud"
                size: 32
                color: "#22D3EE"
            }
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: "Wetter & mehr"
            color: "white"
            font.pixelSize: 15
            font.bold: true
            elide: Text.ElideRight
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: "Blitzer, Stau & Infos"
            color: "#8CFFFFFF"
            font.pixelSize: 11
            elide: Text.ElideRight
        }
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: tile.tapped()
    }
}
