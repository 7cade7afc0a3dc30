import QtQuick
import de.olvani.OlvaniFM

// "Gemerkte Songs" in a bottom sheet: newest first, each with its station and when it was
// kept, and the buttons copy, search on Spotify and remove; the list can be saved as a
// text file where the desktop's file dialog says.
Item {
    id: page
    objectName: "keptSongsSheet"
    readonly property alias model: songs

    KeptSongsModel {
        id: songs
    }

    Loader {
        id: saveDialog
        function open() {
            if (!item)
                setSource("KeptSongsSaveDialog.qml", { songs: songs })
            item.open()
        }
    }

    Rectangle {
        id: panel
        objectName: "keptSongsPanel"
        x: (page.width - width) / 2
        width: Math.min(page.width, 640)
        // 0.72 of the window high; the rounding of the bottom corners lies below its edge.
        height: 0.72 * page.height + radius
        y: page.height - 0.72 * page.height
        radius: 24
        color: Theme.sheet
        // Presses on the panel stay on it (the barrier behind closes the sheet).
        MouseArea { anchors.fill: parent }

        Column {
            id: head
            anchors { left: parent.left; right: parent.right; top: parent.top; margins: Theme.space18 }
            topPadding: -Theme.space8
            spacing: Theme.space8
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 40
                height: 4
                radius: 2
                color: Theme.alpha(Theme.text, 0.24)
            }
            Item {
                width: parent.width
                height: 36
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "GEMERKTE SONGS"
                    color: Theme.textStrong
                    font.pixelSize: Theme.fontBodyStrong
                    font.bold: true
                    font.letterSpacing: 1.4
                    Accessible.role: Accessible.Heading
                    Accessible.name: "Gemerkte Songs"
                }
                IconButton {
                    objectName: "keptSongsExport"
                    anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                    width: 36
                    height: 36
                    visible: songs.count > 0
                    icon: "file_download"
                    iconSize: 18
                    accessibleName: "Als Textdatei speichern"
                    onClicked: saveDialog.open()
                }
            }
            Text {
                objectName: "keptSongsCount"
                text: songs.count === 0 ? "Noch nichts gemerkt – tipp auf den Stern bei einem Titel."
                    : songs.count === 1 ? "1 Song" : songs.count + " Songs"
                color: Theme.textSoft
                font.pixelSize: Theme.fontBody
                width: parent.width
                wrapMode: Text.Wrap
            }
            Rectangle { width: parent.width; height: 1; color: Theme.hairline }
        }

        ListView {
            id: list
            objectName: "keptSongsList"
            anchors { left: parent.left; right: parent.right; top: head.bottom; bottom: parent.bottom; leftMargin: Theme.space18; rightMargin: Theme.space18; topMargin: Theme.space6; bottomMargin: parent.radius }
            clip: true
            model: songs
            spacing: Theme.space6
            boundsBehavior: Flickable.StopAtBounds
            Accessible.role: Accessible.List
            Accessible.name: "Gemerkte Songs"
            delegate: Rectangle {
                id: row
                required property string label
                required property string line
                required property int index
                width: list.width
                height: 56
                radius: 14
                color: Theme.alpha(Theme.surface, 0.6)
                Accessible.role: Accessible.ListItem
                Accessible.name: label

                Icon {
                    id: note
                    anchors { left: parent.left; leftMargin: Theme.space12; verticalCenter: parent.verticalCenter }
                    name: "star"
                    size: 18
                    color: Theme.amber
                }
                Column {
                    anchors { left: note.right; leftMargin: Theme.space10; right: buttons.left; rightMargin: Theme.space8; verticalCenter: parent.verticalCenter }
                    Text {
                        objectName: "keptLabel"
                        width: parent.width
                        text: row.label
                        color: Theme.text
                        font.pixelSize: Theme.fontBody
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    Text {
                        objectName: "keptLine"
                        width: parent.width
                        text: row.line
                        color: Theme.textDim
                        font.pixelSize: Theme.fontSmall
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                }
                Row {
                    id: buttons
                    anchors { right: parent.right; rightMargin: Theme.space8; verticalCenter: parent.verticalCenter }
                    spacing: Theme.space4
                    IconButton {
                        objectName: "keptCopy"
                        width: 34
                        height: 34
                        icon: "content_copy"
                        iconSize: 16
                        accessibleName: "Titel kopieren: " + row.label
                        onClicked: songs.copy(row.index)
                    }
                    IconButton {
                        objectName: "keptSpotify"
                        width: 34
                        height: 34
                        icon: "search"
                        iconSize: 18
                        iconColor: Theme.spotify
                        accessibleName: "Auf Spotify suchen: " + row.label
                        onClicked: songs.searchSpotify(row.index)
                    }
                    IconButton {
                        objectName: "keptRemove"
                        width: 34
                        height: 34
                        icon: "delete_outline"
                        iconSize: 18
                        iconColor: Theme.textDim
                        accessibleName: "Entfernen: " + row.label
                        onClicked: songs.remove(row.index)
                    }
                }
            }
        }
    }
}
