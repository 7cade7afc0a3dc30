import QtQuick
import de.olvani.OlvaniFM

// The shape of every badge: a small dark rounded box with a pulsing dot or an
// icon, then the text, all in the pill's colour.
Rectangle {
    id: pill
    property color pillColor: Theme.text
    property string text
    property string icon: ""
    property bool pulsing: false
    property color dotColor: Theme.live
    property real dotSize: 5

    implicitWidth: row.implicitWidth + 14
    implicitHeight: 22
    radius: height / 2
    color: Theme.alpha(Theme.window, 0.65)
    border.width: 1
    border.color: Theme.alpha(pillColor, 0.35)
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    Row {
        id: row
        anchors.centerIn: parent
        spacing: Theme.space4

        PulsingDot {
            visible: pill.pulsing
            color: pill.dotColor
            dotSize: pill.dotSize
            anchors.verticalCenter: parent.verticalCenter
        }
        Icon {
            visible: !pill.pulsing && pill.icon !== ""
            name: pill.icon
            size: 12
            color: pill.pillColor
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            text: pill.text
            color: pill.pillColor
            font.pixelSize: Theme.fontCaption
            font.bold: true
            font.letterSpacing: 0.6
            anchors.verticalCenter: parent.verticalCenter
        }
    }
}
