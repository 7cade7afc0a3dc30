import QtQuick
import de.olvani.OlvaniFM

// A small progress indicator: a turning ring, white unless told. It animates
// only while running and on screen (not on a hidden tab, not in a minimised
// window).
Item {
    id: spinner
    property bool running: true
    property real size: 28
    property color color: Theme.text

    implicitWidth: size
    implicitHeight: size
    visible: running
    Accessible.ignored: true

    ProgressRingPainter {
        objectName: "ring"
        anchors.fill: parent
        color: spinner.color
        lineWidth: Math.max(2, spinner.size / 10)
        antialiasing: true
        smooth: true
        RotationAnimator on rotation {
            objectName: "spin"
            running: spinner.running && spinner.OnScreen.shown
            from: 0
            to: 360
            duration: 900
            loops: Animation.Infinite
        }
    }
}
