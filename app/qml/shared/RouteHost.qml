import QtQuick
import de.olvani.OlvaniFM

// The window's navigator: the home screen at the bottom and the routes opened
// over it (pages, sheets), each in a RouteFrame that runs its own transition.
// Escape closes the topmost route. Views open and close routes through the
// Routes singleton.
FocusScope {
    id: host
    objectName: "routeHost"
    // The home screen, shown below every route.
    default property alias home: homeHolder.data
    readonly property int depth: routes.length
    property var routes: []
    // The kinds of routes, handed out by the Routes singleton.
    readonly property Component fancyRoute: Component { FancyRoute {} }
    readonly property Component sheetRoute: Component { SheetRoute {} }
    readonly property Component tunerRoute: Component { TunerRoute {} }

    Item {
        id: homeHolder
        anchors.fill: parent
        focus: host.routes.length === 0
        visible: !host.coveredBelow(-1)
        // Under a route only the topmost one takes input, so the keyboard's
        // Tab stays in it and does not wander to the screen below.
        enabled: host.routes.length === 0
        // What shows dimmed below a sheet holds its effects still.
        OnScreen.covered: host.routes.length > 0
    }

    // True when a fully open opaque route lies above index `i` (-1: the home screen).
    function coveredBelow(i) {
        for (let k = i + 1; k < routes.length; ++k)
            if (routes[k].opaque && routes[k].progress >= 1) return true
        return false
    }

    // Opens `page` (a Component) with `properties` in a frame of kind `frame`
    // (a Component of a RouteFrame); returns the page.
    function push(page, properties, frame) {
        const startedAt = Date.now()
        const f = frame.createObject(host, {})
        const p = page.createObject(f.pageHolder, properties || {})
        if (!p) {
            console.warn("route could not open its page")
            f.destroy()
            return null
        }
        p.anchors.fill = f.pageHolder
        f.page = p
        f.closeRequested.connect(() => host.close(f))
        f.visible = Qt.binding(() => !host.coveredBelow(host.routes.indexOf(f)))
        f.enabled = Qt.binding(() => host.routes.indexOf(f) === host.routes.length - 1)
        f.covered = Qt.binding(() => {
            const i = host.routes.indexOf(f)
            return i >= 0 && i < host.routes.length - 1
        })
        routes = routes.concat([f])
        run(f, 1, f.openDuration, startedAt, null)
        f.forceActiveFocus()
        return p
    }

    // Closes the topmost route.
    function pop() {
        if (routes.length > 0) close(routes[routes.length - 1])
    }

    // Closes `f` and every route above it.
    function close(f) {
        const i = routes.indexOf(f)
        if (i < 0) return
        const closing = routes.slice(i)
        routes = routes.slice(0, i)
        const now = Date.now()
        for (const r of closing) {
            run(r, 0, r.closeDuration, now, () => {
                r.destroy()
                // What the page held goes back to the system, not only to the heap.
                MemoryRelease.soon()
            })
        }
        const top = routes.length > 0 ? routes[routes.length - 1] : homeHolder
        top.forceActiveFocus()
    }

    // Moves `f`'s progress to `to` over `duration` ms counted from `startedAt`
    // (Date.now()), then calls `done`. The transition keeps to the wall clock:
    // when building the page or its first frame takes long, the route shows
    // the point its transition has reached by then instead of ending later.
    function run(f, to, duration, startedAt, done) {
        if (f.transition) f.transition.destroy()
        f.transition = transition.createObject(f, {
            target: f, from: f.progress, to: to, duration: duration, startedAt: startedAt, done: done})
    }
    Component {
        id: transition
        FrameAnimation {
            property RouteFrame target
            property real from
            property real to
            property int duration
            property double startedAt
            property var done
            running: true
            function step() {
                const t = duration > 0 ? Math.min(1, (Date.now() - startedAt) / duration) : 1
                target.progress = from + (to - from) * t
                if (t < 1) return
                stop()
                if (done) done()
            }
            Component.onCompleted: step()
            onTriggered: step()
        }
    }

    Keys.onEscapePressed: (event) => {
        if (routes.length === 0) {
            event.accepted = false
            return
        }
        pop()
    }
}
