import QtQuick
import de.olvani.OlvaniFM

// One request of the list: artist - title with the status badge, the
// requester and how long ago, and the listener's message in a box below.
Rectangle {
    id: card
    property string artist
    property string title
    property string requester
    property string message
    property string timeText
    property int status: RequestStatus.Pending
    property string statusLabel

    readonly property color statusColor: {
        switch (status) {
        case RequestStatus.Approved: return Theme.live
        case RequestStatus.Denied: return Theme.alert
        case RequestStatus.Played: return Theme.accent
        default: return Theme.orange
        }
    }

    implicitHeight: column.implicitHeight + 28
    radius: 14
    color: Theme.alpha(Theme.surface, 0.66)
    border.width: 1
    border.color: Theme.alpha(statusColor, 0.3)
    Accessible.role: Accessible.ListItem
    Accessible.name: artist + " - " + title + ", " + statusLabel + ", von " + requester
                     + (timeText !== "" ? ", " + timeText : "")
                     + (message !== "" ? ", Nachricht: " + message : "")

    Column {
        id: column
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: Theme.space14 }
        spacing: Theme.space8

        Item {
            width: parent.width
            height: Math.max(songText.implicitHeight, badge.height)
            Text {
                id: songText
                objectName: "song"
                anchors { left: parent.left; right: badge.left; rightMargin: Theme.space10; verticalCenter: parent.verticalCenter }
                text: card.artist + " - " + card.title
                textFormat: Text.PlainText  // listeners' texts, never markup
                color: Theme.text
                font.pixelSize: Theme.fontTitle
                font.bold: true
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Rectangle {
                id: badge
                objectName: "statusBadge"
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                width: badgeText.implicitWidth + 18
                height: 24
                radius: 12
                color: Theme.alpha(card.statusColor, 0.15)
                border.width: 1
                border.color: Theme.alpha(card.statusColor, 0.45)
                Text {
                    id: badgeText
                    anchors.centerIn: parent
                    text: card.statusLabel
                    color: card.statusColor
                    font.pixelSize: Theme.fontLabel
                    font.bold: true
                }
            }
        }

        Row {
            spacing: Theme.space6
            Icon { name: "person"; size: 15; color: Theme.textDim; anchors.verticalCenter: parent.verticalCenter }
            Text {
                objectName: "requester"
                anchors.verticalCenter: parent.verticalCenter
                text: card.requester
                textFormat: Text.PlainText  // listeners' texts, never markup
                color: Theme.textSoft
                font.pixelSize: Theme.fontBody
            }
            Item { width: 8; height: 1; visible: card.timeText !== "" }
            Icon {
                visible: card.timeText !== ""
                name: "schedule"; size: 15; color: Theme.textDim
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                objectName: "time"
                visible: card.timeText !== ""
                anchors.verticalCenter: parent.verticalCenter
                text: card.timeText
                color: Theme.textDim
                font.pixelSize: Theme.fontBody
            }
        }

        Rectangle {
            objectName: "messageBox"
            visible: card.message !== ""
            width: parent.width
            height: messageText.implicitHeight + 16
            radius: 8
            color: Theme.alpha(Theme.text, 0.05)
            Text {
                id: messageText
                anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: Theme.space10 }
                text: card.message
                textFormat: Text.PlainText  // listeners' texts, never markup
                color: Theme.textSoft
                font.pixelSize: Theme.fontBody
                font.italic: true
                wrapMode: Text.Wrap
            }
        }
    }
}
