import QtQuick
import de.olvani.OlvaniFM

// One station of the grid. Every value comes from the state's card model; the
// kinds (frame, badge, action) get their looks here.
Item {
    id: card
    objectName: "card_" + stationId
    required property string stationId
    required property string name
    required property string genre
    required property bool selected
    required property bool favourite
    required property real artOpacity
    required property int frame
    required property int badge
    required property string badgeText
    required property string line1
    required property bool line1Warning
    required property string line2
    required property int action

    // Whether the artwork is painted; a card the list keeps ready outside its
    // viewport holds no pixels for it.
    property bool artShown: true

    signal tapped
    signal heartTapped

    readonly property color frameColor: frame === CardFrame.Active ? Theme.playing
                                      : frame === CardFrame.Selected ? Theme.accent
                                      : Theme.hairline
    readonly property real glowStrength: frame === CardFrame.Active ? 0.45
                                       : frame === CardFrame.Selected ? 0.2 : 0
    readonly property color badgeColor: badge === CardBadge.ComingSoon ? Theme.amber
                                      : badge === CardBadge.Maintenance ? Theme.orange
                                      : badge === CardBadge.Live ? Theme.live
                                      : Theme.textDim
    readonly property string badgeIcon: badge === CardBadge.ComingSoon ? "schedule"
                                      : badge === CardBadge.Maintenance ? "build" : ""
    readonly property string actionIcon: action === CardAction.ComingSoon ? "schedule"
                                       : action === CardAction.Maintenance ? "build"
                                       : action === CardAction.Pause ? "pause" : "play_arrow"
    readonly property color actionColor: action === CardAction.ComingSoon ? Theme.amber
                                       : action === CardAction.Maintenance ? Theme.orange
                                       : action === CardAction.Pause ? Theme.playing
                                       : Theme.accentLight

    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: name + ", " + badgeText + ", " + line1
    Accessible.onPressAction: card.tapped()
    Keys.onReturnPressed: card.tapped()
    Keys.onEnterPressed: card.tapped()
    Keys.onSpacePressed: card.tapped()

    // The glow around the frame.
    Rectangle {
        anchors.fill: frameRect
        anchors.margins: -Theme.space4
        radius: frameRect.radius + 4
        color: "transparent"
        border.width: 4
        border.color: Theme.alpha(card.frameColor, card.glowStrength)
        Behavior on border.color { ColorAnimation { duration: 250 } }
    }

    Rectangle {
        id: frameRect
        anchors.fill: parent
        radius: Theme.cardRadius
        color: Theme.over(Theme.surface, 0.9)
        border.width: 1.5
        border.color: card.frameColor
        Behavior on border.color { ColorAnimation { duration: 250 } }

        OpaqueCore {
            color: frameRect.color
            radius: frameRect.radius
            inset: frameRect.border.width
        }

        Item {
            id: upper
            anchors { left: parent.left; right: parent.right; top: parent.top; bottom: info.top; margins: 1.5 }

            StationArtPainter {
                objectName: "art"
                anchors.fill: parent
                visible: card.artShown
                asynchronous: true
                stationId: card.stationId
                t: 0
                artOpacity: card.artOpacity
                cornerRadius: Theme.cardRadius - 1.5
                // The name and genre read on the artwork's lower part.
                fadeColor: Theme.alpha(Theme.window, 0.85)
            }
            Pill {
                objectName: "badge"
                anchors { left: parent.left; top: parent.top; margins: Theme.space10 }
                pillColor: card.badgeColor
                text: card.badgeText
                icon: card.badgeIcon
                pulsing: card.badge === CardBadge.Live
            }
            Rectangle {
                objectName: "activeLabel"
                visible: card.selected
                anchors { right: parent.right; top: parent.top; margins: Theme.space10 }
                width: activeText.implicitWidth + 14
                height: 22
                radius: 11
                color: Theme.accent
                Text {
                    id: activeText
                    anchors.centerIn: parent
                    text: "AKTIV"
                    color: Theme.text
                    font.pixelSize: Theme.fontCaption
                    font.bold: true
                    font.letterSpacing: 0.6
                }
            }
            Column {
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: Theme.space12 }
                spacing: Theme.space2
                Text {
                    width: parent.width
                    text: card.name
                    color: Theme.text
                    font.pixelSize: Theme.fontHeading
                    font.bold: true
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Text {
                    width: parent.width
                    text: card.genre
                    color: Theme.textSoft
                    font.pixelSize: Theme.fontLabel
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
        }

        Item {
            id: info
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: Theme.space10 }
            height: 44

            Column {
                anchors { left: parent.left; right: heart.left; rightMargin: Theme.space6; verticalCenter: parent.verticalCenter }
                spacing: Theme.space2
                Text {
                    objectName: "line1"
                    width: parent.width
                    text: card.line1
                    color: card.line1Warning ? Theme.orange : Theme.text
                    font.pixelSize: Theme.fontLabel
                    font.bold: true
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Text {
                    objectName: "line2"
                    width: parent.width
                    text: card.line2
                    color: Theme.textDim
                    font.pixelSize: Theme.fontSmall
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
            IconButton {
                id: heart
                objectName: "heart"
                anchors { right: chip.left; rightMargin: Theme.space4; verticalCenter: parent.verticalCenter }
                width: 34
                height: 34
                color: "transparent"
                icon: card.favourite ? "favorite" : "favorite_border"
                iconColor: card.favourite ? Theme.playing : Theme.textFaint
                accessibleName: card.name + " als Favorit"
                checkable: true
                checked: card.favourite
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
                // Brighter under the pointer: the card's action.
                color: Theme.alpha(card.actionColor, hover.hovered ? 0.36 : 0.2)
                Icon {
                    anchors.centerIn: parent
                    name: card.actionIcon
                    color: card.actionColor
                    size: 20
                }
            }
        }
    }
    // The hover look: the card lightens, also while the pointer is on its heart.
    Rectangle {
        objectName: "hoverVeil"
        anchors.fill: frameRect
        radius: frameRect.radius
        color: Theme.hoverVeil
        visible: hover.hovered
    }
    HoverHandler {
        id: hover
    }
    // Under the pointer or in the keyboard focus, the station is likely to be started next:
    // the session connects it ahead once it has rested there.
    readonly property bool approached: hover.hovered || card.activeFocus
    onApproachedChanged: {
        if (!RadioSession) return
        if (approached) RadioSession.approachStation(stationId)
        else RadioSession.leaveStation(stationId)
    }
    Component.onDestruction: if (approached && RadioSession) RadioSession.leaveStation(stationId)
    FocusRing { target: card; radiusOf: Theme.cardRadius }

    PointerTarget {
        anchors.fill: parent
        onClicked: card.tapped()
        z: -1
    }
}
