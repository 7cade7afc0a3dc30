import QtQuick
import de.olvani.OlvaniFM

// The hidden tuner's transition: the page swings up about its centre from
// tilted back, shrunk to 86 % and transparent (ease-out quart, 520 ms; closing
// runs the same way back in 320 ms) over a black barrier. Opaque, not
// dismissible by a tap; the page underneath is not animated.
RouteFrame {
    id: route
    openDuration: 520
    closeDuration: 320
    opaque: true
    barrierColor: Theme.black
    barrierDismissible: false

    pageHolder.opacity: tilt.curve
    pageHolder.transform: TunerTilt {
        id: tilt
        progress: route.progress
        origin: Qt.point(route.width / 2, route.height / 2)
    }
}
