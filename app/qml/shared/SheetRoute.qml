import QtQuick
import de.olvani.OlvaniFM

// A modal bottom sheet: the page slides up from below the window over a dark
// barrier (decelerating, 250 ms; closing 200 ms); a tap on the barrier closes
// it. Not opaque: what lies below stays visible behind the barrier. Open it
// with Routes.push(page, props, Routes.sheet); the page lays its sheet out at
// its own bottom edge.
RouteFrame {
    id: route
    openDuration: 250
    closeDuration: 200
    opaque: false
    barrierColor: Theme.scrim
    barrierDismissible: true
    readonly property real curve: 1 - Math.pow(1 - progress, 3)

    pageHolder.transform: Translate { y: (1 - route.curve) * route.height }
}
