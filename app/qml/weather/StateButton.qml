import QtQuick
import de.olvani.OlvaniFM

// The keyboard's way into a state's screen on the weather tab: an unseen button at a
// point well inside the state, reached with Tab after the city dots; when focused it
// shows the state's name there. Enter or Space opens the state.
Item {
    id: button
    required property var modelData
    signal activated(string name)

    objectName: "stateButton_" + modelData.name
    x: modelData.x
    y: modelData.y
    width: 1
    height: 1
    activeFocusOnTab: true

    Accessible.role: Accessible.Button
    Accessible.name: "Bundesland " + modelData.name
    Accessible.onPressAction: button.activated(modelData.name)
    Keys.onReturnPressed: button.activated(modelData.name)
    Keys.onEnterPressed: button.activated(modelData.name)
    Keys.onSpacePressed: button.activated(modelData.name)

    Rectangle {
        id: label
        visible: button.activeFocus
        anchors.centerIn: parent
        width: labelText.implicitWidth + 20
        height: 26
        radius: 13
        color: Theme.alpha(Theme.accent, 0.9)
        Text {
            id: labelText
            anchors.centerIn: parent
            text: button.modelData.name
            color: Theme.text
            font.pixelSize: Theme.fontLabel
            font.bold: true
        }
        FocusRing {
            target: label
            visible: button.activeFocus
        }
    }
}
