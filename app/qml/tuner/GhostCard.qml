import QtQuick
import de.olvani.OlvaniFM

// The ghost station at 107.9 MHz keys OLVANI in Morse, one unit 150 ms, in an
// endless loop: the signal dot and the card's light flash with every dot and
// dash, and the letter being sent lights up. A new card starts with O.
Item {
    id: card
    objectName: "ghostCard"
    readonly property alias ghostState: gs

    GhostCardState {
        id: gs
        v: loop.value
    }
    EffectClock {
        id: loop
        duration: gs.loopMs
    }

    RadialGradientPainter {
        anchors.fill: parent
        centre: Qt.point(0.6, -0.4)
        radiusFactor: 1.2
        cornerRadius: 14
        inner: Theme.alpha(Theme.playing, gs.lit ? 0.22 : 0.06)
        outer: Theme.tunerInk
    }

    Column {
        anchors { fill: parent; margins: Theme.space16 }
        spacing: Theme.space12
        Row {
            width: parent.width
            spacing: Theme.space10
            Item {
                anchors.verticalCenter: parent.verticalCenter
                width: 11
                height: 11
                SoftGlowPainter {
                    anchors.fill: parent
                    anchors.margins: -spread
                    spread: 8
                    boxRadius: 5.5
                    color: Theme.playing
                    visible: gs.lit
                }
                Rectangle {
                    objectName: "signalDot"
                    anchors.fill: parent
                    radius: 5.5
                    color: gs.lit ? Theme.playing : Theme.alpha(Theme.playing, 0.18)
                }
            }
            Text {
                width: parent.width - 21
                text: "GEISTERSENDER · 107.9"
                color: Theme.alpha(Theme.playing, 0.9)
                font.pixelSize: Theme.fontLabel
                font.bold: true
                font.letterSpacing: 2
                elide: Text.ElideRight
            }
        }
        // The letters with their codes, scaled down to fit.
        Item {
            width: parent.width
            height: letters.height * letters.scale
            Row {
                id: letters
                spacing: Theme.space14
                transformOrigin: Item.TopLeft
                scale: Math.min(1, parent.width / Math.max(1, implicitWidth))
                Repeater {
                    model: gs.letters.length
                    Column {
                        required property int index
                        readonly property bool lit: gs.letter === index
                        spacing: Theme.space2
                        Text {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: gs.letters[index]
                            color: parent.lit ? Theme.text : Theme.alpha(Theme.text, 0.3)
                            font.pixelSize: Theme.fontHeadlineLarge
                            font.weight: Font.Black
                        }
                        Text {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: gs.codes[index].replace(/-/g, "–").replace(/\./g, "·")
                            color: parent.lit ? Theme.amber : Theme.alpha(Theme.amber, 0.25)
                            font.pixelSize: Theme.fontBodyStrong
                            font.bold: true
                        }
                    }
                }
            }
        }
    }
    Text {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: Theme.space16 }
        text: "Du hast die Frequenz gefunden, die es nicht gibt.\nGebaut in Deutschland, gesendet für dich. 🎧"
        color: Theme.alpha(Theme.text, 0.6)
        font.pixelSize: Theme.fontLabel
        wrapMode: Text.Wrap
        maximumLineCount: 3
        elide: Text.ElideRight
    }
}
