import QtQuick
import de.olvani.OlvaniFM

// The sheet's big play button: a pink gradient whose glow breathes with
// `breath` while playing, violet with a steady glow otherwise (the look
// crossfades in 250 ms); a spinner while connecting.
Item {
    id: button
    property bool playing: false
    property bool buffering: false
    // 0.5..1: the glow's pulse while playing.
    property real breath: 1
    property real radius: width / 2
    signal clicked

    width: 64
    height: 64
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: playing || buffering ? "Pause" : "Abspielen"
    Accessible.onPressAction: button.clicked()
    Keys.onReturnPressed: button.clicked()
    Keys.onEnterPressed: button.clicked()
    Keys.onSpacePressed: button.clicked()

    SoftGlowPainter {
        anchors.fill: parent
        anchors.margins: -spread
        spread: 16
        boxRadius: button.radius
        color: button.playing ? Theme.playing : Theme.accent
        opacity: button.playing ? 0.35 + 0.4 * (button.breath - 0.5) : 0.35
        Behavior on color { ColorAnimation { duration: 250 } }
    }
    Rectangle {
        anchors.fill: parent
        radius: width / 2
        gradient: Gradient {
            GradientStop { position: 0; color: Theme.accent }
            GradientStop { position: 1; color: Theme.accentLight }
        }
    }
    Rectangle {
        anchors.fill: parent
        radius: width / 2
        opacity: button.playing ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 250 } }
        gradient: Gradient {
            GradientStop { position: 0; color: Theme.playing }
            GradientStop { position: 1; color: Theme.playingLight }
        }
    }
    Rectangle {
        objectName: "hoverVeil"
        anchors.fill: parent
        radius: width / 2
        color: Theme.hoverVeil
        visible: target.containsMouse
    }
    FocusRing { target: button }
    Spinner {
        objectName: "busy"
        anchors.centerIn: parent
        running: button.buffering
        size: 30
    }
    Icon {
        objectName: "playIcon"
        anchors.centerIn: parent
        visible: !button.buffering
        name: button.playing ? "pause" : "play_arrow"
        size: 34
    }
    PointerTarget {
        id: target
        anchors.fill: parent
        tip: button.Accessible.name
        onClicked: button.clicked()
    }
}
