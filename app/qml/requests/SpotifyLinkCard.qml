import QtQuick
import de.olvani.OlvaniFM

// The card for a Spotify link above the request form: the link field and the
// search button that asks the API for the track's artist and title.
Rectangle {
    id: card
    property SongRequestScreenState screenState

    implicitHeight: column.implicitHeight + 32
    radius: Theme.cardRadius
    color: Theme.alpha(Theme.surface, 0.72)
    border.width: 1
    border.color: Theme.alpha(Theme.spotify, 0.55)

    Column {
        id: column
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: Theme.space16 }
        spacing: Theme.space12

        Row {
            spacing: Theme.space8
            Icon { name: "link"; size: 20; color: Theme.spotify; anchors.verticalCenter: parent.verticalCenter }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "Spotify-Link (optional)"
                color: Theme.textStrong
                font.pixelSize: Theme.fontBodyStrong
                font.bold: true
            }
        }

        Item {
            width: parent.width
            height: linkField.height

            RequestField {
                id: linkField
                objectName: "spotifyField"
                anchors { left: parent.left; right: search.left; rightMargin: Theme.space10 }
                field: card.screenState.spotifyField
                accessibleName: "Spotify-Link"
                // Enter moves on to the search button, which starts the search.
                onAccepted: search.forceActiveFocus(Qt.TabFocusReason)
            }

            IconButton {
                id: search
                objectName: "spotifySearch"
                anchors { right: parent.right; top: parent.top; topMargin: 3 }
                width: 44
                height: 44
                icon: card.screenState.resolving ? "" : "search"
                iconColor: Theme.spotify
                accessibleName: "Spotify-Link laden"
                Accessible.description: card.screenState.resolving ? "Wird geladen" : ""
                onClicked: if (!card.screenState.resolving) card.screenState.resolveSpotify()
                Spinner {
                    anchors.centerIn: parent
                    size: 20
                    color: Theme.spotify
                    running: card.screenState.resolving
                }
            }
        }
    }
}
