import QtQuick
import de.olvani.OlvaniFM

// The hidden tuner: the network's stations on an FM scale under a fixed red
// needle, amber on near-black. Swipe the scale (or press Left/Right); near a
// station the needle locks, the signal window shows its card and "tune in"
// plays it through the mini player that opened the tuner. Between stations
// the window shows static; at 107.9 MHz a ghost station keys its name in Morse.
Rectangle {
    id: screen
    objectName: "secretTuner"
    // QList<TunerStation>, taken once when the tuner opened.
    property var stations
    property MiniPlayerBarState bar
    readonly property alias tunerState: st

    color: Theme.tunerBackground
    focus: true

    SecretTunerScreenState {
        id: st
        stations: screen.stations
        dialWidth: dial.width
        onTuneRequested: (id) => { if (screen.bar) screen.bar.playStationById(id, false) }
        onCloseRequested: {
            const frame = screen.parent ? screen.parent.parent : null
            if (frame && frame.closeRequested) frame.closeRequested()
        }
    }

    // The station the needle rests on (locked, the dial still), or the one under the pointer in
    // the signal window or on the tune-in button: connected ahead, so that tuning in plays at
    // once. The needle has to rest for 300 ms, the pointer for the session's usual while.
    readonly property string lockedId: st.canTuneIn && st.windowKey.startsWith("st_")
                                       ? st.windowKey.slice(3) : ""
    readonly property string restingId: lockedId !== "" && !st.moving ? lockedId : ""
    readonly property bool pointerOnLocked: lockedId !== ""
                                            && (signalHover.hovered || tuneTarget.containsMouse)
    property string approachedId: ""
    function approach() {
        const id = pointerOnLocked ? lockedId : restingId
        if (id === approachedId || !RadioSession) return
        if (approachedId !== "") RadioSession.leaveStation(approachedId)
        approachedId = id
        if (id === "") return
        if (pointerOnLocked) RadioSession.approachStation(id)
        else RadioSession.approachStation(id, 300)
    }
    onRestingIdChanged: approach()
    onPointerOnLockedChanged: approach()
    Component.onDestruction: if (approachedId !== "" && RadioSession) RadioSession.leaveStation(approachedId)

    // The dial's glow breathes (1.6 s each way).
    EffectClock {
        id: glowClock
        duration: 1600
        alternate: true
    }

    Keys.onLeftPressed: st.step(-0.1)
    Keys.onRightPressed: st.step(0.1)
    Keys.onReturnPressed: st.tuneIn()
    Keys.onEnterPressed: st.tuneIn()
    Keys.onEscapePressed: st.close()

    // Top bar: close, the title centred.
    Item {
        id: topBar
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: Theme.space12 }
        height: 44
        IconButton {
            id: closeButton
            objectName: "closeTuner"
            anchors { left: parent.left; verticalCenter: parent.verticalCenter }
            icon: "expand_more"
            iconSize: 26
            iconColor: Theme.amber
            color: Theme.alpha(Theme.amber, 0.08)
            accessibleName: "Skala schließen"
            onClicked: st.close()
        }
        Text {
            anchors.centerIn: parent
            width: parent.width - 2 * (closeButton.width + 8)
            horizontalAlignment: Text.AlignHCenter
            text: "OLVANI SKALA"
            color: Theme.amber
            font.pixelSize: Theme.fontTitleLarge
            font.weight: Font.Black
            font.letterSpacing: 4
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 9
            Accessible.role: Accessible.Heading
            Accessible.name: "Olvani Skala"
        }
    }

    Column {
        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; verticalCenterOffset: 20 }
        spacing: Theme.space18

        // The signal window; its content crossfades (260 ms) whenever its key changes.
        Rectangle {
            id: signalWindow
            objectName: "signalWindow"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(parent.width - 32, 520)
            height: 186
            radius: 14
            color: Theme.tunerInk
            border.width: 1
            border.color: Theme.alpha(Theme.amber, 0.25)
            clip: true

            property string shownKey: ""
            property bool useA: true
            function show(key) {
                if (key === shownKey) return
                shownKey = key
                useA = !useA
                const incoming = useA ? layerA : layerB
                const outgoing = useA ? layerB : layerA
                incoming.key = key
                incoming.opacity = 0
                incoming.active = true
                incoming.fadeTo(1)
                outgoing.fadeTo(0)
            }
            Component.onCompleted: {
                shownKey = st.windowKey
                layerA.key = shownKey
                layerA.opacity = 1
                layerA.active = true
            }
            Connections {
                target: st
                function onLockChanged() { signalWindow.show(st.windowKey) }
            }

            WindowLayer { id: layerA }
            WindowLayer { id: layerB }
            HoverHandler { id: signalHover }
        }

        // The scale: the drag area, full width.
        DialPainter {
            id: dial
            objectName: "dial"
            width: parent.width
            height: 132
            freq: st.freq
            pxPerMHz: st.pxPerMHz
            glow: 0.75 + 0.25 * glowClock.value
            markers: st.markers
            Accessible.role: Accessible.Slider
            Accessible.name: "Frequenz " + st.readout

            MouseArea {
                anchors.fill: parent
                preventStealing: true
                cursorShape: pressed ? Qt.ClosedHandCursor : Qt.OpenHandCursor
                onPressed: (mouse) => st.pointerDown(mouse.x)
                onPositionChanged: (mouse) => st.pointerMove(mouse.x)
                onReleased: st.pointerUp()
                onCanceled: st.pointerCancel()
                onWheel: (wheel) => st.step(wheel.angleDelta.y + wheel.angleDelta.x > 0 ? 0.1 : -0.1)
            }
        }

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Wischen zum Drehen"
            color: Theme.alpha(Theme.tunerScale, 0.5)
            font.pixelSize: Theme.fontSmall
            font.letterSpacing: 1
        }

        // Tune in to the locked station; a blank of the same height otherwise.
        Item {
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(parent.width - 32, 420)
            height: 52
            Rectangle {
                id: tuneIn
                objectName: "tuneIn"
                anchors.fill: parent
                visible: st.canTuneIn
                radius: height / 2
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: Theme.amber }
                    GradientStop { position: 1; color: Theme.playing }
                }
                activeFocusOnTab: visible
                Accessible.role: Accessible.Button
                Accessible.name: st.lockedName + " einschalten"
                Accessible.onPressAction: st.tuneIn()
                Keys.onSpacePressed: st.tuneIn()
                SoftGlowPainter {
                    z: -1
                    anchors.fill: parent
                    anchors.margins: -spread
                    spread: 14
                    boxRadius: tuneIn.radius
                    color: Theme.alpha(Theme.amber, 0.35)
                }
                Row {
                    anchors.centerIn: parent
                    spacing: Theme.space8
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "power_settings_new"
                        color: Theme.tunerInk
                        size: 20
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.min(implicitWidth, tuneIn.width - 60)
                        text: st.tuneInText
                        color: Theme.tunerInk
                        font.pixelSize: Theme.fontBodyStrong
                        font.weight: Font.Black
                        font.letterSpacing: 1.2
                        elide: Text.ElideRight
                    }
                }
                FocusRing {}
                Rectangle {
                    objectName: "hoverVeil"
                    anchors.fill: parent
                    radius: tuneIn.radius
                    color: Theme.hoverVeil
                    visible: tuneTarget.containsMouse
                }
                PointerTarget {
                    id: tuneTarget
                    anchors.fill: parent
                    onClicked: st.tuneIn()
                }
            }
        }
    }

    // One content of the signal window: static, the ghost card or a station card.
    component WindowLayer: Loader {
        id: layer
        property string key
        anchors.fill: parent
        active: false
        sourceComponent: key === "ghost" ? ghost : key === "static" ? noise : stationCard
        function fadeTo(value) {
            fade.stop()
            fade.to = value
            fade.start()
        }
        NumberAnimation {
            id: fade
            target: layer
            property: "opacity"
            duration: 260
            onFinished: if (layer.opacity === 0) layer.active = false
        }
        onLoaded: if (item.key !== undefined) item.key = Qt.binding(() => layer.key)
    }

    Component {
        id: ghost
        GhostCard { property string key }
    }
    Component {
        id: noise
        Item {
            property string key
            objectName: "static"
            EffectClock {
                id: noiseClock
                duration: 900
            }
            StaticPainter {
                anchors.fill: parent
                t: noiseClock.value
            }
            Column {
                anchors.centerIn: parent
                spacing: Theme.space4
                Icon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    name: "signal_cellular_off"
                    size: 30
                    color: Theme.alpha(Theme.tunerScale, 0.7)
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "KEIN SIGNAL"
                    color: Theme.alpha(Theme.tunerScale, 0.85)
                    font.pixelSize: Theme.fontTitleLarge
                    font.weight: Font.Black
                    font.letterSpacing: 3
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "weiterdrehen …"
                    color: Theme.alpha(Theme.tunerScale, 0.45)
                    font.pixelSize: Theme.fontSmall
                }
            }
        }
    }
    Component {
        id: stationCard
        TunerStationCard { card: st.card(key) }
    }
}
