import QtQuick
import QtQuick.Controls
import de.olvani.OlvaniFM

// "Einstellungen", opened from the gear in the radio tab's header: the switches (one row
// each) and the reminders set, each removable. Escape or the back arrow closes it.
Rectangle {
    id: page
    objectName: "settingsPage"
    readonly property alias reminders: st

    color: Theme.window
    gradient: Gradient {
        GradientStop { position: 0; color: Theme.pageTop }
        GradientStop { position: 0.5; color: Theme.window }
        GradientStop { position: 1; color: Theme.pageBottom }
    }

    ShowRemindersState {
        id: st
    }

    // Presses that no control takes stay on this page.
    MouseArea {
        anchors.fill: parent
    }

    Item {
        id: appBar
        objectName: "appBar"
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 60
        IconButton {
            id: back
            objectName: "back"
            anchors { left: parent.left; leftMargin: Theme.space12; verticalCenter: parent.verticalCenter }
            icon: "arrow_back"
            accessibleName: "Zurück"
            onClicked: Routes.pop()
        }
        Text {
            anchors { left: back.right; leftMargin: Theme.space14; verticalCenter: parent.verticalCenter }
            text: "Einstellungen"
            color: Theme.text
            font.pixelSize: Theme.fontHeadline
            font.bold: true
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
    }

    Flickable {
        id: scroller
        anchors { left: parent.left; right: parent.right; top: appBar.bottom; bottom: parent.bottom }
        clip: true
        contentWidth: width
        contentHeight: content.height + 32
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        Column {
            id: content
            x: (scroller.width - width) / 2
            width: Math.min(scroller.width - 2 * Theme.pagePadding, 720)
            spacing: Theme.space10
            topPadding: Theme.space8

            Text {
                text: "BENACHRICHTIGUNGEN"
                color: Theme.textSoft
                font.pixelSize: Theme.fontLabel
                font.bold: true
                font.letterSpacing: 1.2
            }

            // The switches: one row each.
            Rectangle {
                width: parent.width
                height: switches.implicitHeight
                radius: Theme.cardRadius
                color: Theme.alpha(Theme.surface, 0.7)
                border.width: 1
                border.color: Theme.hairline

                Column {
                    id: switches
                    objectName: "switches"
                    width: parent.width

                    Item {
                        objectName: "trackNotificationsRow"
                        width: parent.width
                        height: Math.max(64, trackTexts.implicitHeight + 24)
                        Column {
                            id: trackTexts
                            anchors { left: parent.left; leftMargin: Theme.space16; right: trackSwitch.left; rightMargin: Theme.space12; verticalCenter: parent.verticalCenter }
                            spacing: Theme.space2
                            Text {
                                text: "Neue Titel melden"
                                color: Theme.text
                                font.pixelSize: Theme.fontBodyStrong
                                font.bold: true
                            }
                            Text {
                                width: parent.width
                                text: "Ein leiser Hinweis pro Titel, solange das Fenster im Hintergrund ist."
                                color: Theme.textDim
                                font.pixelSize: Theme.fontLabel
                                wrapMode: Text.WordWrap
                            }
                        }
                        ToggleSwitch {
                            id: trackSwitch
                            objectName: "trackNotificationsSwitch"
                            anchors { right: parent.right; rightMargin: Theme.space12; verticalCenter: parent.verticalCenter }
                            checked: ListenerAlerts.trackNotifications
                            onToggled: ListenerAlerts.trackNotifications = !checked
                            accessibleName: "Neue Titel melden"
                        }
                    }
                }
            }

            Item { width: 1; height: Theme.space8 }
            Text {
                text: "WIEDERGABE"
                color: Theme.textSoft
                font.pixelSize: Theme.fontLabel
                font.bold: true
                font.letterSpacing: 1.2
            }
            Rectangle {
                width: parent.width
                height: preconnectRow.height
                radius: Theme.cardRadius
                color: Theme.alpha(Theme.surface, 0.7)
                border.width: 1
                border.color: Theme.hairline

                Item {
                    id: preconnectRow
                    objectName: "preconnectRow"
                    width: parent.width
                    height: Math.max(64, preconnectTexts.implicitHeight + 24)
                    Column {
                        id: preconnectTexts
                        anchors { left: parent.left; leftMargin: Theme.space16; right: preconnectSwitch.left; rightMargin: Theme.space12; verticalCenter: parent.verticalCenter }
                        spacing: Theme.space2
                        Text {
                            text: "Sender vorladen"
                            color: Theme.text
                            font.pixelSize: Theme.fontBodyStrong
                            font.bold: true
                        }
                        Text {
                            width: parent.width
                            text: "Zeigst du auf einen Sender, verbindet die App ihn schon vorab – so läuft er beim Klick sofort. Kostet ein paar Sekunden Daten."
                            color: Theme.textDim
                            font.pixelSize: Theme.fontLabel
                            wrapMode: Text.WordWrap
                        }
                    }
                    ToggleSwitch {
                        id: preconnectSwitch
                        objectName: "preconnectSwitch"
                        anchors { right: parent.right; rightMargin: Theme.space12; verticalCenter: parent.verticalCenter }
                        checked: RadioSession.preconnectEnabled
                        onToggled: RadioSession.preconnectEnabled = !checked
                        accessibleName: "Sender vorladen"
                    }
                }
            }

            Item { width: 1; height: 8 }
            Text {
                text: "ERINNERUNGEN"
                color: Theme.textSoft
                font.pixelSize: Theme.fontLabel
                font.bold: true
                font.letterSpacing: 1.2
            }

            Rectangle {
                width: parent.width
                height: reminderRows.implicitHeight
                radius: Theme.cardRadius
                color: Theme.alpha(Theme.surface, 0.7)
                border.width: 1
                border.color: Theme.hairline

                Column {
                    id: reminderRows
                    objectName: "reminderRows"
                    width: parent.width
                    topPadding: Theme.space6
                    bottomPadding: Theme.space6

                    Text {
                        objectName: "remindersEmpty"
                        visible: st.reminders.length === 0
                        width: parent.width
                        padding: Theme.space14
                        text: "Noch keine Erinnerungen. Tipp im Sendeplan auf die Glocke einer Sendung."
                        color: Theme.textDim
                        font.pixelSize: Theme.fontBody
                        wrapMode: Text.WordWrap
                    }
                    Repeater {
                        model: st.reminders
                        delegate: Item {
                            id: row
                            required property var modelData
                            required property int index
                            objectName: "reminderRow" + index
                            width: reminderRows.width
                            height: 56
                            Accessible.role: Accessible.ListItem
                            Accessible.name: modelData.show + ", " + modelData.line
                            Icon {
                                id: rowIcon
                                anchors { left: parent.left; leftMargin: Theme.space16; verticalCenter: parent.verticalCenter }
                                name: row.modelData.mode === ShowRemindersState.Weekly ? "repeat" : "notifications_active"
                                size: 20
                                color: Theme.amber
                            }
                            Column {
                                anchors { left: rowIcon.right; leftMargin: Theme.space12; right: remove.left; rightMargin: Theme.space10; verticalCenter: parent.verticalCenter }
                                Text {
                                    width: parent.width
                                    text: row.modelData.show
                                    color: Theme.text
                                    font.pixelSize: Theme.fontBodyStrong
                                    font.bold: true
                                    elide: Text.ElideRight
                                }
                                Text {
                                    width: parent.width
                                    text: row.modelData.line
                                    color: Theme.textDim
                                    font.pixelSize: Theme.fontLabel
                                    elide: Text.ElideRight
                                }
                            }
                            IconButton {
                                id: remove
                                objectName: "removeReminder" + row.index
                                anchors { right: parent.right; rightMargin: Theme.space10; verticalCenter: parent.verticalCenter }
                                implicitWidth: 34
                                implicitHeight: 34
                                icon: "close"
                                iconSize: 18
                                iconColor: Theme.textSoft
                                accessibleName: "Erinnerung entfernen"
                                onClicked: st.remove(row.modelData.key)
                            }
                        }
                    }
                }
            }
        }
    }
}
