import QtQuick
import de.olvani.OlvaniFM

// The page transition: the new page fades in while it rises into place from 6 %
// of its height below (ease-out cubic, 380 ms); closing runs the same way back
// in 280 ms. Opaque, not dismissible by a tap, no barrier colour; the page
// underneath is not animated. Open it with Routes.push(page, props, fancyRoute).
RouteFrame {
    id: route
    openDuration: 380
    closeDuration: 280
    opaque: true
    readonly property real curve: 1 - Math.pow(1 - progress, 3)

    pageHolder.opacity: curve
    pageHolder.transform: Translate { y: (1 - route.curve) * 0.06 * route.height }
}
