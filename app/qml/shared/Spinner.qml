import QtQuick
import de.olvani.OlvaniFM

// A small progress indicator: a turning icon that animates only while running
// and on screen (not on a hidden tab, not in a minimised window).
Icon {
    id: spinner
    property bool running: true

    name: "autorenew"
    size: 28
    visible: running
    RotationAnimator on rotation {
        objectName: "spin"
        running: spinner.running && spinner.OnScreen.shown
        from: 0
        to: 360
        duration: 900
        loops: Animation.Infinite
    }
}
