import QtQuick

// A small progress indicator: a turning icon that animates only while running.
Icon {
    id: spinner
    property bool running: true

    name: "autorenew"
    size: 28
    visible: running
    RotationAnimator on rotation {
        running: spinner.running && spinner.visible
        from: 0
        to: 360
        duration: 900
        loops: Animation.Infinite
    }
}
