import QtQuick
import de.olvani.OlvaniFM

// The now-playing sheet's row under the volume: the sleep timer (its time left while it
// runs; a click opens its menu) and the way to "Gemerkte Songs".
Row {
    id: extras
    spacing: Theme.space10

    Component {
        id: keptSongsSheet
        KeptSongsSheet {}
    }
    SleepTimerMenu {
        id: sleepMenu
        objectName: "sheetSleepMenu"
    }

    component ExtraButton: Rectangle {
        id: button
        property string icon
        property string text
        property color tint: Theme.text
        signal clicked
        width: label.implicitWidth + 48
        height: 36
        radius: 18
        color: Theme.alpha(tint, 0.10)
        border.width: 1
        border.color: Theme.alpha(tint, 0.30)
        activeFocusOnTab: true
        Accessible.role: Accessible.Button
        Accessible.name: text
        Accessible.onPressAction: clicked()
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
        Keys.onSpacePressed: clicked()
        Row {
            anchors.centerIn: parent
            spacing: Theme.space6
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: button.icon
                size: 18
                color: button.tint
            }
            Text {
                id: label
                anchors.verticalCenter: parent.verticalCenter
                text: button.text
                color: Theme.text
                font.pixelSize: Theme.fontBody
            }
        }
        Rectangle {
            objectName: "hoverVeil"
            anchors.fill: parent
            radius: parent.radius
            color: Theme.hoverVeil
            visible: target.containsMouse
        }
        FocusRing {}
        PointerTarget {
            id: target
            anchors.fill: parent
            onClicked: button.clicked()
        }
    }

    ExtraButton {
        id: timerButton
        objectName: "sheetSleepTimer"
        icon: "bedtime"
        tint: Theme.accentLight
        text: sleepMenu.timerState.active ? sleepMenu.timerState.remainingText : "Einschlaftimer"
        onClicked: sleepMenu.openAt(timerButton)
    }
    ExtraButton {
        objectName: "sheetKeptSongs"
        icon: "star"
        tint: Theme.amber
        text: "Gemerkte Songs"
        onClicked: Routes.push(keptSongsSheet, {}, Routes.sheet)
    }
}
