import QtQuick
import QtQuick.Controls
import de.olvani.OlvaniFM

// The requests tab: the heading, then one scrolling column, at most 700 wide,
// with the Spotify link card, the request form and the list of requests; pull
// the column down to reload the list. All on the glow background.
AnimatedGlowBackground {
    id: screen
    objectName: "songRequestScreen"
    readonly property alias screenState: st
    // Room kept free at the bottom for what floats over the tab (navigation bar, mini
    // player): the list ends above it, so nothing scrolls under the mini player.
    property real bottomRoom: Theme.navBarRoom

    Accessible.role: Accessible.Pane
    Accessible.name: "Requests"

    SongRequestScreenState {
        id: st
        shown: screen.OnScreen.shown
    }

    GradientText {
        id: heading
        anchors { horizontalCenter: parent.horizontalCenter; top: parent.top; topMargin: Theme.space22 }
        text: "SONG REQUESTS"
        font.pixelSize: Theme.fontHeadlineLarge
        font.bold: true
        font.letterSpacing: 2
        from: Theme.accentLight
        to: Theme.playing
        Accessible.role: Accessible.Heading
        Accessible.name: "Song Requests"
    }

    // The column and its controls are made the first time the tab is shown (the form's
    // text fields and the list, about 2 MB); the list itself loads at start (the state above).
    FirstShowLoader {
        objectName: "requestsBody"
        anchors { left: parent.left; right: parent.right; top: heading.bottom; topMargin: Theme.space14; bottom: parent.bottom; bottomMargin: screen.bottomRoom }
        sourceComponent: bodyComponent
    }

    Component {
        id: bodyComponent
        Item {
            Flickable {
                id: list
                objectName: "requestScroll"
                anchors.fill: parent
                clip: true
                contentWidth: width
                contentHeight: content.height + 16
                boundsBehavior: Flickable.DragOverBounds
                flickableDirection: Flickable.VerticalFlick
                ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

                Column {
                    id: content
                    x: (list.width - width) / 2
                    width: Math.min(list.width - 2 * Theme.pagePadding, 700)
                    spacing: Theme.space16
                    topPadding: Theme.space4

                    SpotifyLinkCard {
                        objectName: "spotifyCard"
                        width: parent.width
                        screenState: st
                    }

                    // The request form.
                    Rectangle {
                        objectName: "requestForm"
                        width: parent.width
                        height: form.implicitHeight + 36
                        radius: Theme.cardRadius
                        color: Theme.alpha(Theme.surface, 0.72)
                        border.width: 1
                        border.color: Theme.hairline

                        Column {
                            id: form
                            anchors { left: parent.left; right: parent.right; top: parent.top; margins: Theme.space18 }
                            spacing: Theme.space12

                            Text {
                                text: "Neuen Request senden"
                                color: Theme.text
                                font.pixelSize: Theme.fontHeading
                                font.bold: true
                                Accessible.role: Accessible.Heading
                                Accessible.name: text
                            }
                            RequestField {
                                objectName: "artistField"
                                width: parent.width
                                field: st.artistField
                                icon: "person"
                                locked: st.spotifyLocked
                                accessibleName: "Künstler"
                                onAccepted: input.nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
                            }
                            RequestField {
                                objectName: "titleField"
                                width: parent.width
                                field: st.titleField
                                icon: "music_note"
                                locked: st.spotifyLocked
                                accessibleName: "Titel"
                                onAccepted: input.nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
                            }
                            RequestField {
                                objectName: "nameField"
                                width: parent.width
                                field: st.nameField
                                icon: "badge"
                                accessibleName: "Dein Name"
                                onAccepted: input.nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
                            }
                            RequestField {
                                objectName: "messageField"
                                width: parent.width
                                field: st.messageField
                                icon: "message"
                                maxLines: 2
                                accessibleName: "Nachricht"
                                // The last field: Enter sends.
                                onAccepted: st.submit()
                            }
                            Item { width: 1; height: 2 }
                            SendButton {
                                objectName: "sendButton"
                                width: parent.width
                                text: "Request senden"
                                busy: st.sending
                                onClicked: st.submit()
                            }
                        }
                    }

                    // The request list.
                    Item {
                        objectName: "listLoading"
                        readonly property bool shown: st.listArea === SongRequestScreenState.Loading
                        visible: shown
                        width: parent.width
                        height: shown ? 120 : 0
                        Spinner {
                            anchors.centerIn: parent
                            size: 34
                            color: Theme.accent
                            running: parent.shown
                            Accessible.ignored: false
                            Accessible.role: Accessible.Indicator
                            Accessible.name: "Requests werden geladen"
                        }
                    }

                    Column {
                        objectName: "listEmpty"
                        readonly property bool shown: st.listArea === SongRequestScreenState.Empty
                        visible: shown
                        width: parent.width
                        height: shown ? implicitHeight : 0
                        spacing: Theme.space10
                        topPadding: Theme.space24
                        bottomPadding: Theme.space24
                        Icon {
                            anchors.horizontalCenter: parent.horizontalCenter
                            name: "queue_music"
                            size: 56
                            color: Theme.alpha(Theme.text, 0.18)
                        }
                        Text {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: "Noch keine Requests"
                            color: Theme.textDim
                            font.pixelSize: Theme.fontTitle
                        }
                    }

                    Column {
                        objectName: "listCards"
                        readonly property bool shown: st.listArea === SongRequestScreenState.List
                        visible: shown
                        width: parent.width
                        height: shown ? implicitHeight : 0
                        spacing: Theme.space10

                        Text {
                            objectName: "listHeader"
                            text: st.header
                            color: Theme.textStrong
                            font.pixelSize: Theme.fontTitle
                            font.bold: true
                            Accessible.role: Accessible.Heading
                            Accessible.name: text
                        }
                        Repeater {
                            model: st.cards
                            delegate: RequestCard {
                                objectName: "requestCard_" + index
                                width: parent.width
                                artist: model.artist
                                title: model.title
                                requester: model.requester
                                message: model.message
                                timeText: model.timeText
                                status: model.status
                                statusLabel: model.statusLabel
                            }
                        }
                    }
                }
            }

            // Keyboard focus moving through the column scrolls the focused field into view.
            RevealFocus {
                flickable: list
                column: content
            }

            PullRefresh {
                anchors { horizontalCenter: parent.horizontalCenter; top: list.top; topMargin: Theme.space8 }
                flickable: list
                refreshing: st.refreshing
                onRefresh: st.pullRefresh()
            }
        }
    }
}
