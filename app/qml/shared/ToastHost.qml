import QtQuick
import de.olvani.OlvaniFM

// The floating snack bar of the app (one message at a time), coloured by its
// tone. A light border and a shadow set it off the dark screens behind it.
Item {
    id: host
    objectName: "toast"
    property real maxWidth: 560
    readonly property color background: {
        switch (ToastQueue.tone) {
        case ToastQueue.Success: return Theme.live
        case ToastQueue.Error: return Theme.snackError
        case ToastQueue.ConnectionError: return Theme.snackConnection
        case ToastQueue.Warning: return Theme.snackWarning
        default: return Theme.surface
        }
    }
    readonly property alias text: label.text

    width: Math.min(maxWidth, label.implicitWidth + 40)
    height: label.implicitHeight + 24
    opacity: ToastQueue.visible ? 1 : 0
    visible: opacity > 0
    Behavior on opacity { NumberAnimation { duration: 150 } }
    Accessible.role: Accessible.AlertMessage
    Accessible.name: ToastQueue.text

    // The shadow: two soft layers below and around the box.
    Rectangle {
        anchors.fill: box
        anchors.margins: -Theme.space6
        anchors.topMargin: -Theme.space2
        radius: box.radius + 6
        color: Theme.alpha("black", 0.25)
    }
    Rectangle {
        anchors.fill: box
        anchors.margins: -3
        anchors.topMargin: 0
        radius: box.radius + 3
        color: Theme.alpha("black", 0.35)
    }
    Rectangle {
        id: box
        objectName: "toastBox"
        anchors.fill: parent
        radius: 10
        color: host.background
        border.width: 1
        border.color: Theme.alpha(Theme.text, 0.28)

        Text {
            id: label
            anchors.centerIn: parent
            width: Math.min(implicitWidth, host.maxWidth - 40)
            text: ToastQueue.text
            textFormat: Text.PlainText  // may come from a server: never markup
            // Dark text on the green confirmation, white otherwise.
            color: ToastQueue.tone === ToastQueue.Success ? Theme.window : Theme.text
            font.pixelSize: Theme.fontBody
            wrapMode: Text.Wrap
        }
    }
    Rectangle {
        objectName: "hoverVeil"
        anchors.fill: box
        radius: box.radius
        color: Theme.hoverVeil
        visible: target.containsMouse
    }
    // A click hides the message at once.
    PointerTarget {
        id: target
        anchors.fill: parent
        onClicked: ToastQueue.dismiss()
    }
}
