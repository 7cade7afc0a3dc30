import QtQuick
import de.olvani.OlvaniFM

// The compact player: the selected station and what is on air, mute and play/pause; the
// star keeps the track, a right click (or the menu key) opens the sleep timer.
Item {
    id: bar
    readonly property alias barState: st
    readonly property alias sleepMenu: sleepMenu

    // The sleep timer's menu over the bar (Ctrl+T, the menu key, a right click).
    function openSleepTimer(px, py) {
        sleepMenu.openAt(bar, px, py)
    }
    // A tap with a station: the bar opens the now-playing sheet over the window.
    signal nowPlayingRequested

    implicitHeight: 72
    implicitWidth: 600

    MiniPlayerBarState {
        id: st
        onNowPlayingRequested: {
            bar.nowPlayingRequested()
            Routes.push(nowPlayingSheet, {bar: st, initialPlayState: st.playState}, Routes.sheet)
        }
        onSecretTunerRequested: (stations) => Routes.push(secretTuner,
            {stations: stations, bar: st}, Routes.tuner)
    }
    Component {
        id: nowPlayingSheet
        NowPlayingSheet {}
    }
    Component {
        id: secretTuner
        SecretTunerScreen {}
    }
    SleepTimerMenu {
        id: sleepMenu
    }
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: (point) => bar.openSleepTimer(point.position.x, point.position.y)
    }
    Keys.onMenuPressed: bar.openSleepTimer()

    // The glow while playing.
    Rectangle {
        anchors.fill: panel
        anchors.margins: -Theme.space4
        radius: panel.radius + 4
        color: "transparent"
        border.width: 4
        border.color: st.playing ? Theme.alpha(Theme.playing, 0.35) : Theme.alpha(Theme.accent, 0.12)
        Behavior on border.color { ColorAnimation { duration: 200 } }
    }

    Rectangle {
        id: panel
        anchors.fill: parent
        radius: 20
        color: Theme.over(Theme.surface, 0.94)
        border.width: 1.2
        border.color: st.playing ? Theme.playing : Theme.alpha(Theme.accent, 0.55)
        Behavior on border.color { ColorAnimation { duration: 200 } }

        OpaqueCore {
            color: panel.color
            radius: panel.radius
            inset: panel.border.width
        }
    }
    // The hover look while a tap would open the sheet, also with the pointer on a button.
    Rectangle {
        objectName: "hoverVeil"
        anchors.fill: panel
        radius: panel.radius
        color: Theme.hoverVeil
        visible: hover.hovered && st.hasStation
    }
    HoverHandler {
        id: hover
    }
    FocusRing { target: bar; radiusOf: panel.radius }

    // The whole bar is one tap target (opaque); the buttons take their own taps.
    PointerTarget {
        anchors.fill: parent
        cursorShape: st.hasStation ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: st.openNowPlaying()
    }
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: "Wiedergabe öffnen: " + st.line1 + ", " + st.line2
    Accessible.onPressAction: st.openNowPlaying()
    Keys.onReturnPressed: st.openNowPlaying()
    Keys.onEnterPressed: st.openNowPlaying()
    Keys.onSpacePressed: st.openNowPlaying()

    StationArtPainter {
        id: art
        anchors { left: parent.left; leftMargin: Theme.space12; verticalCenter: parent.verticalCenter }
        width: 46
        height: 46
        visible: st.hasStation
        stationId: st.stationId
        artOpacity: 1.0
    }

    Column {
        anchors {
            left: st.hasStation ? art.right : parent.left
            leftMargin: st.hasStation ? Theme.space12 : Theme.space18
            right: tools.left
            rightMargin: Theme.space10
            verticalCenter: parent.verticalCenter
        }
        spacing: 3
        Text {
            objectName: "line1"
            width: parent.width
            text: st.line1
            color: Theme.text
            font.pixelSize: Theme.fontTitle
            font.bold: true
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Text {
            objectName: "line2"
            width: parent.width
            text: st.line2
            color: st.buffering ? Theme.orange : Theme.textDim
            font.pixelSize: Theme.fontLabel
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }

    Row {
        id: tools
        anchors { right: play.left; rightMargin: Theme.space10; verticalCenter: parent.verticalCenter }
        spacing: Theme.space6
        Pill {
            objectName: "sleepRemaining"
            anchors.verticalCenter: parent.verticalCenter
            visible: sleepMenu.timerState.active
            icon: "bedtime"
            // On a narrow bar the moon alone, so that the station keeps its room.
            text: bar.width >= 520 ? sleepMenu.timerState.remainingText : ""
            Accessible.name: sleepMenu.timerState.remainingText
            pillColor: Theme.accentLight
        }
        StarButton {
            objectName: "barStar"
            anchors.verticalCenter: parent.verticalCenter
            width: 36
            height: 36
            followsCurrent: true
        }
        IconButton {
            id: mute
            objectName: "mute"
            anchors.verticalCenter: parent.verticalCenter
            icon: st.volumeLevel === MiniPlayerBarState.Muted ? "volume_off"
                : st.volumeLevel === MiniPlayerBarState.Loud ? "volume_up" : "volume_down"
            color: st.muted ? Theme.alert : Theme.hairline
            accessibleName: st.muted ? "Ton an" : "Stumm schalten"
            onClicked: st.toggleVolume()
        }
    }

    // The play button: pink gradient while playing, violet otherwise (crossfaded in 200 ms).
    Item {
        id: play
        objectName: "play"
        anchors { right: parent.right; rightMargin: Theme.space12; verticalCenter: parent.verticalCenter }
        width: 50
        height: 50
        property real radius: width / 2
        activeFocusOnTab: true
        Accessible.role: Accessible.Button
        Accessible.name: st.playing || st.buffering ? "Pause" : "Abspielen"
        Accessible.onPressAction: st.togglePlay()
        Keys.onReturnPressed: st.togglePlay()
        Keys.onEnterPressed: st.togglePlay()
        Keys.onSpacePressed: st.togglePlay()

        Rectangle {
            anchors.fill: parent
            radius: width / 2
            gradient: Gradient {
                GradientStop { position: 0; color: Theme.accentLight }
                GradientStop { position: 1; color: Theme.accent }
            }
        }
        Rectangle {
            anchors.fill: parent
            radius: width / 2
            opacity: st.playing ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 200 } }
            gradient: Gradient {
                GradientStop { position: 0; color: Theme.playingLight }
                GradientStop { position: 1; color: Theme.playing }
            }
        }
        Rectangle {
            objectName: "hoverVeil"
            anchors.fill: parent
            radius: width / 2
            color: Theme.hoverVeil
            visible: playTarget.containsMouse
        }
        FocusRing { target: play }
        Spinner {
            objectName: "busy"
            anchors.centerIn: parent
            running: st.buffering && !st.reconnectWaiting
            size: 26
        }
        Icon {
            objectName: "playIcon"
            anchors.centerIn: parent
            visible: !st.buffering || st.reconnectWaiting
            name: st.playing || st.reconnectWaiting ? "pause" : "play_arrow"
            size: 28
        }
        PointerTarget {
            id: playTarget
            anchors.fill: parent
            tip: play.Accessible.name
            onClicked: st.togglePlay()
        }
    }
}
