import QtQuick

// The page transition: the new page fades in while it rises into place from
// 6 % of its height below (380 ms); closing runs the same way back (280 ms).
// The page underneath is not animated. Use with a StackView:
//   FancyRoute { id: route; pageHeight: stack.height }
//   StackView { pushEnter: route.enter; popExit: route.exit; pushExit: route.still; popEnter: route.still }
QtObject {
    id: route
    property real pageHeight: 0
    readonly property int openDuration: 380
    readonly property int closeDuration: 280

    property Transition enter: Transition {
        ParallelAnimation {
            NumberAnimation { property: "opacity"; from: 0; to: 1; duration: route.openDuration; easing.type: Easing.OutCubic }
            NumberAnimation { property: "y"; from: 0.06 * route.pageHeight; to: 0; duration: route.openDuration; easing.type: Easing.OutCubic }
        }
    }
    // Closing runs the opening curve backwards in time.
    property Transition exit: Transition {
        ParallelAnimation {
            NumberAnimation { property: "opacity"; from: 1; to: 0; duration: route.closeDuration; easing.type: Easing.InCubic }
            NumberAnimation { property: "y"; from: 0; to: 0.06 * route.pageHeight; duration: route.closeDuration; easing.type: Easing.InCubic }
        }
    }
    property Transition still: Transition {}
}
