pragma Singleton
import QtQuick

// Opens and closes routes (pages and sheets) over the home screen, in the
// window's RouteHost:
//   Routes.push(component, {...}, Routes.fancy)
//   Routes.pop()
QtObject {
    // The window's RouteHost, set by the root window.
    property Item host: null
    readonly property int depth: host ? host.depth : 0

    // The kinds of routes (RouteFrame components the host provides).
    readonly property Component fancy: host ? host.fancyRoute : null
    readonly property Component sheet: host ? host.sheetRoute : null
    readonly property Component tuner: host ? host.tunerRoute : null

    function push(page, properties, frame) {
        if (!host) {
            console.warn("no route host")
            return null
        }
        return host.push(page, properties, frame || fancy)
    }
    function pop() {
        if (host) host.pop()
    }
}
