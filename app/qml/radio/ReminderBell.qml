import QtQuick
import QtQuick.Controls
import de.olvani.OlvaniFM

// The bell of one show: an outlined bell without a reminder, a filled one with it. A click
// opens the choice of once, every week, or none.
IconButton {
    id: bell
    // The show's key, and the reminders' state that sets it.
    property string key
    property ShowRemindersState reminders
    readonly property int mode: reminders && reminders.modes[key] !== undefined
                                ? reminders.modes[key] : ShowRemindersState.None

    implicitWidth: 34
    implicitHeight: 34
    iconSize: 18
    icon: mode === ShowRemindersState.None ? "notifications_none" : "notifications_active"
    iconColor: mode === ShowRemindersState.None ? Theme.textDim : Theme.amber
    color: mode === ShowRemindersState.None ? Theme.alpha(Theme.text, 0.06)
                                            : Theme.alpha(Theme.amber, 0.16)
    accessibleName: mode === ShowRemindersState.Weekly ? "Erinnerung: jede Woche"
                  : mode === ShowRemindersState.Once ? "Erinnerung: einmal" : "Erinnern"
    onClicked: menu.open()

    Popup {
        id: menu
        objectName: "reminderMenu"
        y: bell.height + 4
        x: bell.width - width
        padding: Theme.space6
        margins: Theme.space8  // stays inside the window
        modal: false
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        background: Rectangle {
            radius: 14
            color: Theme.sheet
            border.width: 1
            border.color: Theme.hairline
        }
        contentItem: Column {
            spacing: Theme.space2
            Repeater {
                model: [
                    { mode: ShowRemindersState.Once, label: "Einmal erinnern", icon: "notifications_active" },
                    { mode: ShowRemindersState.Weekly, label: "Jede Woche erinnern", icon: "repeat" },
                    { mode: ShowRemindersState.None, label: "Nicht erinnern", icon: "notifications_off" }
                ]
                delegate: Rectangle {
                    required property var modelData
                    readonly property bool chosen: bell.mode === modelData.mode
                    objectName: "reminderChoice" + modelData.mode
                    width: 210
                    height: 38
                    radius: 10
                    color: choice.containsMouse || activeFocus ? Theme.alpha(Theme.text, 0.08) : "transparent"
                    activeFocusOnTab: true
                    Accessible.role: Accessible.RadioButton
                    Accessible.name: modelData.label
                    Accessible.checkable: true
                    Accessible.checked: chosen
                    Accessible.onPressAction: pick()
                    Keys.onReturnPressed: pick()
                    Keys.onEnterPressed: pick()
                    Keys.onSpacePressed: pick()
                    function pick() {
                        if (bell.reminders) bell.reminders.setMode(bell.key, modelData.mode)
                        menu.close()
                    }
                    Row {
                        anchors { left: parent.left; leftMargin: Theme.space10; verticalCenter: parent.verticalCenter }
                        spacing: Theme.space10
                        Icon {
                            name: modelData.icon
                            size: 18
                            color: chosen ? Theme.amber : Theme.textSoft
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        Text {
                            text: modelData.label
                            color: chosen ? Theme.text : Theme.textSoft
                            font.pixelSize: Theme.fontBody
                            font.bold: chosen
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                    FocusRing {}
                    PointerTarget { id: choice; anchors.fill: parent; onClicked: parent.pick() }
                }
            }
        }
    }
}
