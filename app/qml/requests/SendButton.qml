import QtQuick
import de.olvani.OlvaniFM

// The request form's send button, full width, with two looks that blend into
// each other over 250 ms: "Request senden" on the accent, tappable; while
// `busy`, a small progress indicator on a dimmed accent, ignoring taps.
Rectangle {
    id: button
    property bool busy: false
    property string text
    signal clicked

    implicitHeight: 50
    radius: 14
    color: busy ? Theme.alpha(Theme.accent, 0.35)
                : mouse.containsMouse ? Theme.accentLight : Theme.accent
    Behavior on color { ColorAnimation { duration: 250 } }
    activeFocusOnTab: true

    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.description: busy ? "Wird gesendet" : ""
    Accessible.onPressAction: button.press()
    Keys.onReturnPressed: button.press()
    Keys.onEnterPressed: button.press()
    Keys.onSpacePressed: button.press()

    function press() {
        if (!busy) clicked()
    }

    Row {
        anchors.centerIn: parent
        spacing: Theme.space8
        opacity: button.busy ? 0 : 1
        Behavior on opacity { NumberAnimation { duration: 250 } }
        Icon { name: "send"; size: 18; anchors.verticalCenter: parent.verticalCenter }
        Text {
            objectName: "label"
            anchors.verticalCenter: parent.verticalCenter
            text: button.text
            color: Theme.text
            font.pixelSize: Theme.fontTitle
            font.bold: true
        }
    }
    Spinner {
        objectName: "busyIndicator"
        anchors.centerIn: parent
        size: 22
        running: button.busy
        opacity: button.busy ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 250 } }
    }
    FocusRing {}

    MouseArea {
        id: mouse
        anchors.fill: parent
        enabled: !button.busy
        hoverEnabled: true
        cursorShape: button.busy ? Qt.ArrowCursor : Qt.PointingHandCursor
        onClicked: button.press()
    }
}
