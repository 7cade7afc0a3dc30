import QtQuick
import de.olvani.OlvaniFM

// One open route of the RouteHost: holds the page and its transition. The host
// animates `progress` from 0 to 1 when it opens and back to 0 when it closes;
// a kind of route (FancyRoute, TunerRoute, SheetRoute) binds the page's look
// to it.
FocusScope {
    id: frame
    // 0: closed, 1: open.
    property real progress: 0
    property int openDuration: 300
    property int closeDuration: 300
    // An opaque route covers what lies below it; once it is fully open the host
    // hides the routes and the shell under it, so they neither paint nor tick.
    property bool opaque: true
    // The colour laid over what lies below, faded in with the route.
    property color barrierColor: "transparent"
    // A tap on the barrier closes the route.
    property bool barrierDismissible: false
    // The running open or close transition, set by the host.
    property QtObject transition: null
    // The page, created by the host as the frame's child.
    property Item page: null
    // A route below the topmost one: it holds its effects still.
    property bool covered: false
    OnScreen.covered: covered
    readonly property alias pageHolder: holder
    // Asks the host to close this route.
    signal closeRequested

    anchors.fill: parent

    Rectangle {
        anchors.fill: parent
        color: frame.barrierColor
        opacity: frame.progress
        visible: frame.barrierColor.a > 0
        MouseArea {
            anchors.fill: parent
            onClicked: if (frame.barrierDismissible) frame.closeRequested()
        }
    }
    Item {
        id: holder
        anchors.fill: parent
    }
}
