import QtQuick
import OlvaniFM

// The floating snack bar of the radio screens (one message at a time).
Rectangle {
    id: toast
    objectName: "toast"
    property real maxWidth: 560

    width: Math.min(maxWidth, label.implicitWidth + 40)
    height: label.implicitHeight + 24
    radius: 10
    color: ToastQueue.color
    opacity: ToastQueue.visible ? 1 : 0
    visible: opacity > 0
    Behavior on opacity { NumberAnimation { duration: 150 } }
    Accessible.role: Accessible.AlertMessage
    Accessible.name: ToastQueue.text

    Text {
        id: label
        anchors.centerIn: parent
        width: Math.min(implicitWidth, toast.maxWidth - 40)
        text: ToastQueue.text
        // Dark text on light backgrounds (the green copy confirmation), white otherwise.
        color: (0.299 * toast.color.r + 0.587 * toast.color.g + 0.114 * toast.color.b) > 0.5 ? "#0F0F23" : "white"
        font.pixelSize: 13
        wrapMode: Text.Wrap
    }
    MouseArea {
        anchors.fill: parent
        onClicked: ToastQueue.dismiss()
    }
}
