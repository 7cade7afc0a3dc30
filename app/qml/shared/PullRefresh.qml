import QtQuick
import de.olvani.OlvaniFM

// Pull-to-refresh for a list: pulling `flickable` down past `threshold` and
// letting go asks for `refresh`; the spinner shows the pull and, while
// `refreshing`, the running refresh. Place it over the list's top edge.
Spinner {
    id: indicator
    property Flickable flickable
    property bool refreshing: false
    property real threshold: 70
    signal refresh

    objectName: "refreshIndicator"
    running: refreshing || (flickable !== null && flickable.contentY < -10)
    opacity: refreshing || !flickable ? 1 : Math.min(1, -flickable.contentY / threshold)

    Connections {
        target: indicator.flickable
        function onDraggingChanged() {
            const f = indicator.flickable
            if (!f.dragging && f.contentY < -indicator.threshold) indicator.refresh()
        }
    }
}
