import QtQuick
import de.olvani.OlvaniFM

// "ZULETZT GEHÖRT": the newest five tracks heard on the current station, each
// with a star (keeps it) and a copy button. Zero size when there are none.
Column {
    id: block
    property var entries: []
    signal copyRequested(string shareText)

    visible: entries.length > 0
    height: entries.length > 0 ? implicitHeight : 0
    spacing: Theme.space8
    Accessible.role: Accessible.List
    Accessible.name: "Zuletzt gehört"

    Row {
        spacing: Theme.space8
        Icon { name: "headphones"; size: 16; color: Theme.accentLight }
        Text { text: "ZULETZT GEHÖRT"; color: Theme.textSoft; font.pixelSize: Theme.fontLabel; font.bold: true; font.letterSpacing: 1.2 }
    }
    Repeater {
        model: block.entries
        delegate: Rectangle {
            required property var modelData
            width: block.width
            height: 56
            radius: 14
            color: Theme.alpha(Theme.surface, 0.6)
            Accessible.role: Accessible.ListItem
            Accessible.name: modelData.label

            Icon {
                id: note
                anchors { left: parent.left; leftMargin: Theme.space12; verticalCenter: parent.verticalCenter }
                name: "music_note"
                size: 20
                color: Theme.accentLight
            }
            Column {
                anchors { left: note.right; leftMargin: Theme.space10; right: star.left; rightMargin: Theme.space8; verticalCenter: parent.verticalCenter }
                Text {
                    width: parent.width
                    text: modelData.label
                    color: Theme.text; font.pixelSize: Theme.fontBody
                    elide: Text.ElideRight; maximumLineCount: 1
                }
                Text {
                    width: parent.width
                    text: modelData.heard
                    color: Theme.textDim; font.pixelSize: Theme.fontSmall
                    elide: Text.ElideRight; maximumLineCount: 1
                }
            }
            StarButton {
                id: star
                anchors { right: copy.left; rightMargin: Theme.space4; verticalCenter: parent.verticalCenter }
                width: 36
                height: 36
                iconSize: 18
                artist: modelData.artist
                title: modelData.title
            }
            IconButton {
                id: copy
                anchors { right: parent.right; rightMargin: Theme.space8; verticalCenter: parent.verticalCenter }
                width: 36
                height: 36
                icon: "content_copy"
                iconSize: 18
                accessibleName: "Titel kopieren: " + modelData.label
                onClicked: block.copyRequested(modelData.shareText)
            }
        }
    }
}
