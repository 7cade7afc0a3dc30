import QtQuick
import de.olvani.OlvaniFM

// Wraps a view: holding it for 1.5 s fires `revealed`, once per press. While
// the pointer is down a ring charges over it, visible from 30 % of the hold
// on; released early, or when the press turns into a drag, the ring unwinds
// and nothing happens. Space or Enter held on the focused control charges it
// as well.
Item {
    id: hold
    default property alias content: holder.data
    readonly property alias holdState: st
    // The corner radius of the focus ring around the wrapped view.
    property real focusRadius: 12
    signal revealed

    // The gesture was taken away (the press became a drag of what holds the
    // view): the charge unwinds as on a release.
    function cancel() {
        st.release()
    }

    HoldToRevealState {
        id: st
        onRevealed: hold.revealed()
    }

    Item {
        id: holder
        anchors.fill: parent
    }
    ChargeRingPainter {
        objectName: "chargeRing"
        anchors.fill: parent
        visible: st.ringVisible
        progress: st.ringProgress
    }
    FocusRing { target: hold; radiusOf: hold.focusRadius }
    TapHandler {
        gesturePolicy: TapHandler.DragThreshold
        onPressedChanged: pressed ? st.press() : st.release()
    }

    Keys.onPressed: (event) => {
        if (event.key !== Qt.Key_Space && event.key !== Qt.Key_Return && event.key !== Qt.Key_Enter)
            return
        event.accepted = true
        if (!event.isAutoRepeat) st.press()
    }
    Keys.onReleased: (event) => {
        if (event.key !== Qt.Key_Space && event.key !== Qt.Key_Return && event.key !== Qt.Key_Enter)
            return
        event.accepted = true
        if (!event.isAutoRepeat) st.release()
    }
}
