import QtQuick
import OlvaniFM

// One station of the grid. Every value comes from the state's card model.
Item {
    id: card
    objectName: "card_" + stationId
    required property string stationId
    required property string name
    required property string genre
    required property bool selected
    required property bool active
    required property real artOpacity
    required property string frame
    required property string badgeText
    required property color badgeColor
    required property string badgeIcon
    required property bool badgePulsing
    required property string line1
    required property color line1Color
    required property string line2
    required property bool favourite
    required property string actionIcon
    required property color actionColor

    signal tapped
    signal heartTapped

    readonly property color frameColor: frame === "active" ? "#FF6584" : frame === "selected" ? "#6C63FF" : "#1FFFFFFF"
    readonly property real glowStrength: frame === "active" ? 0.45 : frame === "selected" ? 0.2 : 0

    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: name + ", " + badgeText + ", " + line1
    Accessible.onPressAction: card.tapped()
    Keys.onReturnPressed: card.tapped()
    Keys.onEnterPressed: card.tapped()

    // The glow around the frame.
    Rectangle {
        anchors.fill: frameRect
        anchors.margins: -4
        radius: frameRect.radius + 4
        color: "transparent"
        border.width: 4
        border.color: Qt.rgba(card.frameColor.r, card.frameColor.g, card.frameColor.b, card.glowStrength)
        Behavior on border.color { ColorAnimation { duration: 250 } }
    }

    Rectangle {
        id: frameRect
        anchors.fill: parent
        radius: 18
        color: "#E61A1A2E"
        border.width: card.activeFocus ? 2.5 : 1.5
        border.color: card.frameColor
        Behavior on border.color { ColorAnimation { duration: 250 } }

        Item {
            id: upper
            anchors { left: parent.left; right: parent.right; top: parent.top; bottom: info.top; margins: 1.5 }

            StationArtPainter {
                objectName: "art"
                anchors.fill: parent
                stationId: card.stationId
                t: 0
                artOpacity: card.artOpacity
                cornerRadius: 16.5
            }
            Rectangle {
                anchors.fill: parent
                gradient: Gradient {
                    GradientStop { position: 0.45; color: "#000F0F23" }
                    GradientStop { position: 1.0; color: "#D90F0F23" }
                }
            }
            Pill {
                objectName: "badge"
                anchors { left: parent.left; top: parent.top; margins: 10 }
                pillColor: card.badgeColor
                text: card.badgeText
                icon: card.badgeIcon
                pulsing: card.badgePulsing
            }
            Rectangle {
                objectName: "activeLabel"
                visible: card.selected
                anchors { right: parent.right; top: parent.top; margins: 10 }
                width: activeText.implicitWidth + 14
                height: 22
                radius: 11
                color: "#6C63FF"
                Text {
                    id: activeText
                    anchors.centerIn: parent
                    text: "AKTIV"
                    color: "white"
                    font.pixelSize: 10
                    font.bold: true
                    font.letterSpacing: 0.6
                }
            }
            Column {
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 12 }
                spacing: 2
                Text {
                    width: parent.width
                    text: card.name
                    color: "white"
                    font.pixelSize: 17
                    font.bold: true
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Text {
                    width: parent.width
                    text: card.genre
                    color: "#B3FFFFFF"
                    font.pixelSize: 12
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
        }

        Item {
            id: info
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 10 }
            height: 44

            Column {
                anchors { left: parent.left; right: heart.left; rightMargin: 6; verticalCenter: parent.verticalCenter }
                spacing: 2
                Text {
                    objectName: "line1"
                    width: parent.width
                    text: card.line1
                    color: card.line1Color
                    font.pixelSize: 12
                    font.bold: true
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Text {
                    objectName: "line2"
                    width: parent.width
                    text: card.line2
                    color: "#8CFFFFFF"
                    font.pixelSize: 11
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
            IconButton {
                id: heart
                objectName: "heart"
                anchors { right: chip.left; rightMargin: 4; verticalCenter: parent.verticalCenter }
                width: 34
                height: 34
                color: "transparent"
                icon: card.favourite ? "favorite" : "favorite_border"
                iconColor: card.favourite ? "#FF6584" : "#73FFFFFF"
                accessibleName: card.favourite ? card.name + " aus Favoriten entfernen" : card.name + " als Favorit merken"
                onClicked: card.heartTapped()
                z: 2
            }
            Rectangle {
                id: chip
                objectName: "actionChip"
                property string icon: card.actionIcon
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                width: 34
                height: 34
                radius: 17
                color: Qt.rgba(card.actionColor.r, card.actionColor.g, card.actionColor.b, 0.2)
                Icon {
                    anchors.centerIn: parent
                    name: card.actionIcon
                    color: card.actionColor
                    size: 20
                }
            }
        }
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: card.tapped()
        z: -1
    }
}
