import QtQuick

// A round button showing one icon; reachable by keyboard (Tab, then Enter or Space).
Rectangle {
    id: button
    property string icon
    property real iconSize: 20
    property color iconColor: "white"
    property string accessibleName
    signal clicked

    implicitWidth: 40
    implicitHeight: 40
    radius: width / 2
    color: mouse.containsMouse ? "#26FFFFFF" : "#14FFFFFF"
    border.width: activeFocus ? 2 : 0
    border.color: "#8B83FF"
    activeFocusOnTab: true

    Accessible.role: Accessible.Button
    Accessible.name: accessibleName
    Accessible.onPressAction: button.clicked()
    Keys.onReturnPressed: button.clicked()
    Keys.onEnterPressed: button.clicked()

    Icon {
        anchors.centerIn: parent
        name: button.icon
        size: button.iconSize
        color: button.iconColor
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
    }
}
