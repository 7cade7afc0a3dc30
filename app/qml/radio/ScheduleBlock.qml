import QtQuick
import de.olvani.OlvaniFM

// "SENDUNGSPLAN": the show on air and the next one. Zero size when there is neither.
Rectangle {
    id: block
    property var currentShow
    property var nextShow
    readonly property bool hasContent: !!currentShow || !!nextShow

    visible: hasContent
    height: hasContent ? content.implicitHeight + 28 : 0
    radius: Theme.cardRadius
    color: Theme.alpha(Theme.surface, 0.7)
    border.width: 1
    border.color: Theme.hairline
    Accessible.role: Accessible.Grouping
    Accessible.name: "Sendungsplan"

    Column {
        id: content
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: Theme.space14 }
        spacing: Theme.space12

        Row {
            spacing: Theme.space8
            Icon { name: "calendar_month"; size: 16; color: Theme.accentLight }
            Text { text: "SENDUNGSPLAN"; color: Theme.textSoft; font.pixelSize: Theme.fontLabel; font.bold: true; font.letterSpacing: 1.2 }
        }
        Row {
            objectName: "currentRow"
            visible: !!block.currentShow
            width: parent.width
            spacing: Theme.space10
            PulsingDot { color: Theme.live; dotSize: 6; anchors.verticalCenter: parent.verticalCenter }
            Column {
                width: parent.width - 28
                Text { text: "Gerade live"; color: Theme.live; font.pixelSize: Theme.fontSmall; font.bold: true }
                Text {
                    width: parent.width
                    text: block.currentShow ? block.currentShow.show : ""
                    color: Theme.text; font.pixelSize: Theme.fontBodyStrong; font.bold: true
                    elide: Text.ElideRight; maximumLineCount: 1
                }
                Text {
                    width: parent.width
                    text: block.currentShow ? block.currentShow.line : ""
                    color: Theme.textDim; font.pixelSize: Theme.fontLabel
                    elide: Text.ElideRight; maximumLineCount: 1
                }
            }
        }
        Row {
            objectName: "nextRow"
            visible: !!block.nextShow
            width: parent.width
            spacing: Theme.space10
            Icon { name: "schedule"; size: 18; color: Theme.textDim; anchors.verticalCenter: parent.verticalCenter }
            Column {
                width: parent.width - 28
                Text { text: "ALS NÄCHSTES"; color: Theme.textSoft; font.pixelSize: Theme.fontSmall; font.bold: true; font.letterSpacing: 1 }
                Text {
                    width: parent.width
                    text: block.nextShow ? block.nextShow.show : ""
                    color: Theme.text; font.pixelSize: Theme.fontBodyStrong; font.bold: true
                    elide: Text.ElideRight; maximumLineCount: 1
                }
                Text {
                    width: parent.width
                    text: block.nextShow ? block.nextShow.line : ""
                    color: Theme.textDim; font.pixelSize: Theme.fontLabel
                    elide: Text.ElideRight; maximumLineCount: 1
                }
            }
        }
    }
}
