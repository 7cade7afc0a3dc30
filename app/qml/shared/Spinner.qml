import QtQuick
import de.olvani.OlvaniFM

// A small progress indicator: a turning ring, white unless told. It turns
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
        rotation: 360 * spin.value
        // Twenty steps a second on the effects' beat, which stops off screen: a turning ring
        // at the display's rate repaints its whole region sixty times a second under the
        // software renderer.
        EffectClock {
            id: spin
            objectName: "spin"
            running: spinner.running
            duration: 900
            interval: 50
        }
    }
}
