import QtQuick
import QtQuick.Controls
import de.olvani.OlvaniFM

// The now-playing sheet: the selected station in full, opened from the mini
// player in a SheetRoute. It owns no playback: play/pause, stop, volume and
// the hidden tuner are the commands of the bar that opened it. Pulled down at
// the top of its content it follows the finger and closes beyond 140 px.
Item {
    id: page
    objectName: "nowPlayingSheet"
    property MiniPlayerBarState bar
    property int initialPlayState: 0  // a PlayState: the bar's when it opened the sheet
    readonly property alias sheetState: st
    readonly property alias dismissible: dismiss

    NowPlayingSheetState {
        id: st
        bar: page.bar
        initialPlayState: page.initialPlayState
        onTrendTableRequested: (samples) => Routes.push(trendTable,
            {samples: samples, color: art.primaryColor}, Routes.sheet)
    }

    // Closes the route this sheet lies in.
    function close() {
        const frame = page.parent ? page.parent.parent : null
        if (frame && frame.closeRequested) frame.closeRequested()
    }

    Component {
        id: trendTable
        TrendTableSheet {}
    }

    // The glow pulse (0.5..1, 2 s each way) and the artwork's 6 s cycle while playing.
    // Both change slowly: 5 updates a second (an opacity step of 0.0125, 30 steps a
    // cycle of the artwork) look the same as more and keep the open sheet cheap without
    // a GPU while the radio plays for hours; each update repaints the disc and the button.
    EffectClock {
        id: glowClock
        duration: 2000
        interval: 200
        alternate: true
    }
    EffectClock {
        id: artClock
        duration: 6000
        interval: 200
        running: st.playing
    }
    readonly property real g: 0.5 * glowClock.value + 0.5

    DismissibleSheet {
        id: dismiss
        objectName: "dismissibleSheet"
        x: (page.width - width) / 2
        width: Math.min(page.width, 640)
        height: Math.min(flick.contentHeight + 8, page.height - 24)
        y: page.height - height
        scrollable: flick
        visible: st.hasStation
        onCloseRequested: page.close()
        // A press on the disc that turns into a drag of the sheet charges nothing.
        onDraggingChanged: if (dragging) hold.cancel()

        Rectangle {
            id: panel
            objectName: "sheetPanel"
            width: parent.width
            height: parent.height + radius
            y: dismiss.offset
            radius: 24
            color: Theme.sheet
            clip: true

            Flickable {
                id: flick
                objectName: "sheetContent"
                width: parent.width
                height: dismiss.height
                contentHeight: column.implicitHeight + 24
                boundsBehavior: Flickable.StopAtBounds
                clip: true

                Column {
                    id: column
                    width: parent.width
                    topPadding: Theme.space10
                    spacing: Theme.space14

                    Rectangle {
                        objectName: "grabHandle"
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 40
                        height: 4
                        radius: 2
                        color: Theme.alpha(Theme.text, 0.24)
                    }

                    // The disc; held for 1.5 s it opens the hidden tuner.
                    HoldToReveal {
                        id: hold
                        objectName: "discHold"
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 210
                        height: 210
                        activeFocusOnTab: true
                        Accessible.role: Accessible.Graphic
                        Accessible.name: st.name
                        focusRadius: 28
                        onRevealed: st.openTuner()

                        SoftGlowPainter {
                            anchors.fill: parent
                            anchors.margins: -spread
                            spread: 26
                            boxRadius: 28
                            color: st.playing ? art.primaryColor : Theme.black
                            opacity: st.playing ? 0.25 * page.g + 0.5 : 0.5
                        }
                        StationArtPainter {
                            id: art
                            objectName: "disc"
                            anchors.fill: parent
                            stationId: st.stationId
                            t: artClock.value
                            artOpacity: st.playing ? 1.0 : 0.75
                            cornerRadius: 28
                            roundBottom: true
                        }
                        IconButton {
                            objectName: "favourite"
                            anchors { left: parent.left; top: parent.top; margins: Theme.space8 }
                            width: 34
                            height: 34
                            color: Theme.alpha(Theme.window, 0.45)
                            icon: st.favourite ? "favorite" : "favorite_border"
                            iconColor: st.favourite ? Theme.playing : Theme.text
                            checkable: true
                            checked: st.favourite
                            accessibleName: "Favorit"
                            onClicked: st.toggleFavourite()
                        }
                        StarButton {
                            objectName: "sheetStar"
                            anchors { left: parent.left; bottom: parent.bottom; margins: Theme.space8 }
                            width: 34
                            height: 34
                            color: Theme.alpha(Theme.window, 0.45)
                            followsCurrent: true
                        }
                        Pill {
                            objectName: "discLabel"
                            anchors { right: parent.right; top: parent.top; margins: Theme.space10 }
                            pulsing: st.playing
                            text: st.playing ? "LIVE" : st.name.toUpperCase()
                            pillColor: Theme.text
                        }
                    }

                    Column {
                        width: parent.width
                        spacing: Theme.space2
                        Text {
                            objectName: "stationName"
                            width: parent.width - 40
                            anchors.horizontalCenter: parent.horizontalCenter
                            horizontalAlignment: Text.AlignHCenter
                            text: st.name
                            color: Theme.text
                            font.pixelSize: Theme.fontDisplay
                            font.bold: true
                            elide: Text.ElideRight
                            Accessible.role: Accessible.Heading
                        }
                        Text {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: st.genre
                            color: Theme.textSoft
                            font.pixelSize: Theme.fontBody
                        }
                    }

                    Column {
                        width: parent.width
                        spacing: Theme.space2
                        Text {
                            objectName: "nowPlaying"
                            width: parent.width - 40
                            anchors.horizontalCenter: parent.horizontalCenter
                            horizontalAlignment: Text.AlignHCenter
                            text: st.nowPlaying
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                            font.pixelSize: Theme.fontTitle
                            font.bold: st.nowPlayingKind === NowPlayingSheetState.Track
                            color: st.nowPlayingKind === NowPlayingSheetState.Connecting ? Theme.orange
                                : st.nowPlayingKind === NowPlayingSheetState.Tagline ? Theme.textDim
                                : Theme.text
                        }
                        Text {
                            anchors.horizontalCenter: parent.horizontalCenter
                            visible: text !== ""
                            text: st.format
                            color: Theme.textDim
                            font.pixelSize: Theme.fontSmall
                        }
                    }

                    Flow {
                        objectName: "chips"
                        x: (parent.width - Math.min(implicitChipsWidth, width)) / 2
                        width: parent.width - 40
                        spacing: Theme.space6
                        property real implicitChipsWidth: {
                            let w = 0
                            for (let i = 0; i < chipRepeater.count; ++i)
                                w += chipRepeater.itemAt(i) ? chipRepeater.itemAt(i).width + spacing : 0
                            return Math.max(0, w - spacing)
                        }
                        Repeater {
                            id: chipRepeater
                            model: st.chips
                            Pill {
                                required property var modelData
                                text: modelData.text
                                pillColor: Theme.textSoft
                                icon: modelData.kind === SheetChip.Listeners ? "headphones"
                                    : modelData.kind === SheetChip.Bitrate ? "signal_cellular_alt"
                                    : modelData.kind === SheetChip.Samplerate ? "equalizer"
                                    : modelData.kind === SheetChip.Stereo ? "speaker" : "trending_up"
                            }
                        }
                    }

                    // The listener trend; a tap opens the table.
                    Rectangle {
                        objectName: "trendPanel"
                        visible: st.trend.length > 0
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: parent.width - 40
                        height: 70
                        radius: 14
                        color: Theme.alpha(art.primaryColor, 0.06)
                        border.width: 1
                        border.color: Theme.alpha(art.primaryColor, 0.45)
                        activeFocusOnTab: visible
                        Accessible.role: Accessible.Button
                        Accessible.name: "Hörer-Trend öffnen"
                        Accessible.onPressAction: st.openTrendTable()
                        Keys.onReturnPressed: st.openTrendTable()
                        Keys.onEnterPressed: st.openTrendTable()
                        Keys.onSpacePressed: st.openTrendTable()
                        FocusRing {}

                        Text {
                            anchors { left: parent.left; top: parent.top; margins: Theme.space10 }
                            text: "HÖRER-TREND"
                            color: Theme.textSoft
                            font.pixelSize: Theme.fontCaption
                            font.bold: true
                            font.letterSpacing: 1.2
                        }
                        Icon {
                            anchors { right: parent.right; top: parent.top; margins: Theme.space6 }
                            name: "chevron_right"
                            color: Theme.textDim
                        }
                        Sparkline {
                            anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: Theme.space10 }
                            height: 34
                            samples: st.trend
                            color: art.primaryColor
                        }
                        Rectangle {
                            objectName: "hoverVeil"
                            anchors.fill: parent
                            radius: parent.radius
                            color: Theme.hoverVeil
                            visible: trendTarget.containsMouse
                        }
                        PointerTarget {
                            id: trendTarget
                            anchors.fill: parent
                            onClicked: st.openTrendTable()
                        }
                    }

                    // Stop, play/pause, mute.
                    Row {
                        anchors.horizontalCenter: parent.horizontalCenter
                        spacing: Theme.space22
                        IconButton {
                            objectName: "stop"
                            anchors.verticalCenter: parent.verticalCenter
                            width: 48
                            height: 48
                            icon: "stop"
                            iconSize: 24
                            accessibleName: "Stopp"
                            onClicked: st.stop()
                        }
                        SheetPlayButton {
                            objectName: "sheetPlay"
                            playing: st.playing
                            buffering: st.buffering
                            breath: page.g
                            onClicked: st.togglePlay()
                        }
                        IconButton {
                            objectName: "sheetMute"
                            anchors.verticalCenter: parent.verticalCenter
                            width: 48
                            height: 48
                            icon: st.muted ? "volume_off" : "volume_up"
                            iconSize: 24
                            iconColor: st.muted ? Theme.alert : Theme.text
                            accessibleName: st.muted ? "Ton an" : "Stumm schalten"
                            onClicked: st.toggleMute()
                        }
                    }

                    Row {
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: parent.width - 40
                        spacing: Theme.space10
                        Icon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "volume_down"
                            color: Theme.textDim
                        }
                        Slider {
                            id: slider
                            objectName: "volumeSlider"
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width - volumeLabel.width - 38
                            from: 0
                            to: 1
                            value: st.volume
                            onMoved: st.setVolume(value)
                            Accessible.name: "Lautstärke"
                            // The knob carries the app's own focus ring and hover look (the
                            // style's ripple is drawn at the window's corner on the software
                            // renderer until the knob first moves).
                            handle: Rectangle {
                                objectName: "volumeKnob"
                                x: slider.leftPadding + slider.visualPosition * (slider.availableWidth - width)
                                y: slider.topPadding + (slider.availableHeight - height) / 2
                                implicitWidth: 16
                                implicitHeight: 16
                                radius: 8
                                color: Theme.accent
                                Rectangle {
                                    objectName: "hoverVeil"
                                    anchors.centerIn: parent
                                    width: 30
                                    height: 30
                                    radius: 15
                                    color: Theme.hoverVeil
                                    visible: slider.hovered || slider.pressed
                                }
                                FocusRing {
                                    visible: slider.activeFocus
                                }
                            }
                            HoverHandler {
                                cursorShape: Qt.PointingHandCursor
                            }
                        }
                        Text {
                            id: volumeLabel
                            objectName: "volumeLabel"
                            anchors.verticalCenter: parent.verticalCenter
                            width: 44
                            horizontalAlignment: Text.AlignRight
                            text: st.volumeLabel
                            color: Theme.textSoft
                            font.pixelSize: Theme.fontBody
                        }
                    }

                    SheetExtras {
                        anchors.horizontalCenter: parent.horizontalCenter
                    }

                    // The last three tracks, each with a star and a copy button.
                    Rectangle {
                        objectName: "historyPanel"
                        visible: st.history.length > 0
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: parent.width - 40
                        height: historyColumn.implicitHeight + 20
                        radius: 14
                        color: Theme.alpha(Theme.text, 0.04)
                        Column {
                            id: historyColumn
                            anchors { left: parent.left; right: parent.right; top: parent.top; margins: Theme.space10 }
                            spacing: Theme.space4
                            Text {
                                text: "ZULETZT GEHÖRT"
                                color: Theme.textSoft
                                font.pixelSize: Theme.fontCaption
                                font.bold: true
                                font.letterSpacing: 1.2
                            }
                            Repeater {
                                model: st.history
                                Row {
                                    required property var modelData
                                    width: historyColumn.width
                                    spacing: Theme.space8
                                    Icon {
                                        anchors.verticalCenter: parent.verticalCenter
                                        name: "music_note"
                                        size: 16
                                        color: Theme.textDim
                                    }
                                    Text {
                                        anchors.verticalCenter: parent.verticalCenter
                                        width: parent.width - 24 - 2 * (32 + 8) - 16
                                        text: modelData.label
                                        color: Theme.text
                                        font.pixelSize: Theme.fontBody
                                        elide: Text.ElideRight
                                        maximumLineCount: 1
                                    }
                                    StarButton {
                                        objectName: "historyStar"
                                        width: 32
                                        height: 32
                                        iconSize: 16
                                        artist: modelData.artist
                                        title: modelData.title
                                    }
                                    IconButton {
                                        width: 32
                                        height: 32
                                        icon: "content_copy"
                                        iconSize: 16
                                        iconColor: Theme.textDim
                                        accessibleName: "Titel kopieren: " + modelData.label
                                        onClicked: st.copyTrack(modelData.shareText)
                                    }
                                }
                            }
                        }
                    }

                    Text {
                        objectName: "hint"
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: "Tipp: Halte die Scheibe gedrückt …"
                        color: Theme.alpha(Theme.text, 0.3)
                        font.pixelSize: Theme.fontSmall
                    }
                }
            }
        }
    }
}
