import QtQuick
import de.olvani.OlvaniFM

// "SENDUNGSPLAN": the show on air and the next one, each with its reminder bell, and the
// way to the week's schedule ("Ganze Woche"). Zero size when there is neither show.
Rectangle {
    id: block
    property var currentShow
    property var nextShow
    property ShowRemindersState reminders
    signal weekRequested
    readonly property bool hasContent: !!currentShow || !!nextShow

    visible: hasContent
    height: hasContent ? content.implicitHeight + 28 : 0
    radius: Theme.cardRadius
    color: Theme.alpha(Theme.surface, 0.7)
    border.width: 1
    border.color: Theme.hairline
    Accessible.role: Accessible.Grouping
    Accessible.name: "Sendungsplan"

    Column {
        id: content
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: Theme.space14 }
        spacing: Theme.space12

        Item {
            width: parent.width
            height: 26
            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: Theme.space8
                Icon { name: "calendar_month"; size: 16; color: Theme.accentLight }
                Text { text: "SENDUNGSPLAN"; color: Theme.textSoft; font.pixelSize: Theme.fontLabel; font.bold: true; font.letterSpacing: 1.2 }
            }
            Rectangle {
                objectName: "weekButton"
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                width: weekText.implicitWidth + 20
                height: 26
                radius: 13
                color: weekMouse.containsMouse ? Theme.alpha(Theme.accent, 0.3) : Theme.alpha(Theme.accent, 0.16)
                activeFocusOnTab: true
                Accessible.role: Accessible.Button
                Accessible.name: "Ganze Woche"
                Accessible.onPressAction: block.weekRequested()
                Keys.onReturnPressed: block.weekRequested()
                Keys.onEnterPressed: block.weekRequested()
                Keys.onSpacePressed: block.weekRequested()
                Text {
                    id: weekText
                    anchors.centerIn: parent
                    text: "Ganze Woche"
                    color: Theme.accentLight
                    font.pixelSize: Theme.fontSmall
                    font.bold: true
                }
                FocusRing {}
                PointerTarget { id: weekMouse; anchors.fill: parent; onClicked: block.weekRequested() }
            }
        }
        Row {
            objectName: "currentRow"
            visible: !!block.currentShow
            width: parent.width
            spacing: Theme.space10
            PulsingDot { color: Theme.live; dotSize: 6; anchors.verticalCenter: parent.verticalCenter }
            Column {
                width: parent.width - 28 - currentBell.width - 10
                Text { text: "Gerade live"; color: Theme.live; font.pixelSize: Theme.fontSmall; font.bold: true }
                Text {
                    width: parent.width
                    text: block.currentShow ? block.currentShow.show : ""
                    color: Theme.text; font.pixelSize: Theme.fontBodyStrong; font.bold: true
                    elide: Text.ElideRight; maximumLineCount: 1
                }
                Text {
                    width: parent.width
                    text: block.currentShow ? block.currentShow.line : ""
                    color: Theme.textDim; font.pixelSize: Theme.fontLabel
                    elide: Text.ElideRight; maximumLineCount: 1
                }
            }
            ReminderBell {
                id: currentBell
                objectName: "currentBell"
                anchors.verticalCenter: parent.verticalCenter
                key: block.currentShow ? block.currentShow.key : ""
                reminders: block.reminders
            }
        }
        Row {
            objectName: "nextRow"
            visible: !!block.nextShow
            width: parent.width
            spacing: Theme.space10
            Icon { name: "schedule"; size: 18; color: Theme.textDim; anchors.verticalCenter: parent.verticalCenter }
            Column {
                width: parent.width - 28 - nextBell.width - 10
                Text { text: "ALS NÄCHSTES"; color: Theme.textSoft; font.pixelSize: Theme.fontSmall; font.bold: true; font.letterSpacing: 1 }
                Text {
                    width: parent.width
                    text: block.nextShow ? block.nextShow.show : ""
                    color: Theme.text; font.pixelSize: Theme.fontBodyStrong; font.bold: true
                    elide: Text.ElideRight; maximumLineCount: 1
                }
                Text {
                    width: parent.width
                    text: block.nextShow ? block.nextShow.line : ""
                    color: Theme.textDim; font.pixelSize: Theme.fontLabel
                    elide: Text.ElideRight; maximumLineCount: 1
                }
            }
            ReminderBell {
                id: nextBell
                objectName: "nextBell"
                anchors.verticalCenter: parent.verticalCenter
                key: block.nextShow ? block.nextShow.key : ""
                reminders: block.reminders
            }
        }
    }
}
