import QtQuick
import QtQuick.Controls
import de.olvani.OlvaniFM

// "SENDEPLAN": the week's shows in a bottom sheet, by day from Monday, each with its bell;
// a reminder set here is for the station selected now, which the head names.
Item {
    id: page
    objectName: "weekScheduleSheet"
    readonly property alias reminders: st
    readonly property alias list: list

    ShowRemindersState {
        id: st
    }

    Rectangle {
        objectName: "weekSchedulePanel"
        x: (page.width - width) / 2
        width: Math.min(page.width, 640)
        // 0.78 of the window high; the rounding of the bottom corners lies below its edge.
        height: 0.78 * page.height + radius
        y: page.height - 0.78 * page.height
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
            Text {
                text: "SENDEPLAN"
                color: Theme.textStrong
                font.pixelSize: Theme.fontBodyStrong
                font.bold: true
                font.letterSpacing: 1.4
                Accessible.role: Accessible.Heading
                Accessible.name: "Sendeplan"
            }
            Text {
                objectName: "weekStation"
                width: parent.width
                text: st.stationName !== ""
                      ? "Die Glocke erinnert dich 5 Minuten vorher – auf " + st.stationName + "."
                      : "Wähle einen Sender, um an Sendungen erinnert zu werden."
                color: Theme.textSoft
                font.pixelSize: Theme.fontBody
                wrapMode: Text.WordWrap
            }
        }

        ListView {
            id: list
            objectName: "weekRows"
            anchors { left: parent.left; right: parent.right; top: head.bottom; bottom: parent.bottom; leftMargin: Theme.space18; rightMargin: Theme.space18; topMargin: Theme.space8; bottomMargin: parent.radius }
            clip: true
            model: st.week
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
            section.property: "day"
            section.delegate: Text {
                required property string section
                width: list.width
                height: 30
                verticalAlignment: Text.AlignBottom
                bottomPadding: Theme.space4
                text: section.toUpperCase()
                color: Theme.accentLight
                font.pixelSize: Theme.fontSmall
                font.bold: true
                font.letterSpacing: 1.2
            }
            Text {
                objectName: "weekEmpty"
                visible: list.count === 0
                anchors { top: parent.top; topMargin: Theme.space24; horizontalCenter: parent.horizontalCenter }
                text: "Der Sendeplan ist noch nicht da."
                color: Theme.textDim
                font.pixelSize: Theme.fontBody
            }
            delegate: Rectangle {
                id: row
                required property var modelData
                required property int index
                objectName: "weekRow" + index
                width: list.width
                height: 52
                radius: 10
                color: modelData.onAir ? Theme.alpha(Theme.live, 0.08) : "transparent"
                Column {
                    anchors { left: parent.left; leftMargin: Theme.space8; right: bell.left; rightMargin: Theme.space10; verticalCenter: parent.verticalCenter }
                    Row {
                        spacing: Theme.space8
                        Text {
                            text: row.modelData.show
                            color: Theme.text
                            font.pixelSize: Theme.fontBodyStrong
                            font.bold: true
                            elide: Text.ElideRight
                            width: Math.min(implicitWidth, row.width - 140)
                        }
                        Text {
                            visible: row.modelData.onAir
                            text: "LIVE"
                            color: Theme.live
                            font.pixelSize: Theme.fontCaption
                            font.bold: true
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                    Text {
                        width: parent.width
                        text: row.modelData.line
                        color: Theme.textDim
                        font.pixelSize: Theme.fontLabel
                        elide: Text.ElideRight
                    }
                }
                ReminderBell {
                    id: bell
                    objectName: "weekBell" + row.index
                    anchors { right: parent.right; rightMargin: Theme.space4; verticalCenter: parent.verticalCenter }
                    key: row.modelData.key
                    reminders: st
                    enabled: st.stationName !== "" || mode !== ShowRemindersState.None
                }
            }
        }
    }
}
