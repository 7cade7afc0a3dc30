import QtQuick
import de.olvani.OlvaniFM

// The tuner's card of the locked station: live (green, "EINGERASTET") while it
// has a listener count, else its availability in orange; its place on the
// scale, name, genre, and what plays with the listeners when live.
Item {
    id: card
    objectName: "tunerStationCard"
    // The window's key, "st_" and the station id.
    property string key
    // {live, status, name, genre, frequency, nowPlaying, listeners}
    property var card: ({})
    readonly property color dotColor: card.card.live ? Theme.live : Theme.orange

    Column {
        anchors { fill: parent; margins: Theme.space16 }
        spacing: Theme.space4
        Row {
            width: parent.width
            spacing: Theme.space8
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 8
                height: 8
                radius: 4
                color: card.dotColor
            }
            Text {
                objectName: "cardStatus"
                width: parent.width - 16 - freqText.width - 8
                text: card.card.status || ""
                color: card.dotColor
                font.pixelSize: Theme.fontSmall
                font.bold: true
                font.letterSpacing: 1.5
                elide: Text.ElideRight
            }
            Text {
                id: freqText
                text: card.card.frequency || ""
                color: Theme.alpha(Theme.tunerScale, 0.8)
                font.pixelSize: Theme.fontSmall
                font.bold: true
            }
        }
        Text {
            objectName: "cardName"
            width: parent.width
            height: 34
            text: card.card.name || ""
            color: Theme.text
            font.pixelSize: Theme.fontDisplayLarge
            font.weight: Font.Black
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 12
        }
        Text {
            width: parent.width
            text: card.card.genre || ""
            color: Theme.alpha(Theme.tunerScale, 0.7)
            font.pixelSize: Theme.fontBody
            elide: Text.ElideRight
        }
    }
    Column {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: Theme.space16 }
        spacing: Theme.space4
        Row {
            visible: !!card.card.nowPlaying
            width: parent.width
            spacing: Theme.space6
            Icon { name: "music_note"; size: 15; color: Theme.amber }
            Text {
                width: parent.width - 21
                text: card.card.nowPlaying || ""
                color: Theme.text
                font.pixelSize: Theme.fontBody
                elide: Text.ElideRight
            }
        }
        Row {
            visible: !!card.card.live
            spacing: Theme.space6
            Icon { name: "headphones"; size: 15; color: Theme.live }
            Text {
                objectName: "cardListeners"
                text: card.card.listeners || ""
                color: Theme.textSoft
                font.pixelSize: Theme.fontBody
            }
        }
    }
}
