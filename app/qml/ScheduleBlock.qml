import QtQuick
import OlvaniFM

// "SENDUNGSPLAN": the show on air and the next one. Zero size when there is neither.
Rectangle {
    id: block
    property var currentShow
    property var nextShow
    readonly property bool hasContent: !!currentShow || !!nextShow

    visible: hasContent
    height: hasContent ? content.implicitHeight + 28 : 0
    radius: 18
    color: "#B31A1A2E"
    border.width: 1
    border.color: "#1FFFFFFF"
    Accessible.role: Accessible.Grouping
    Accessible.name: "Sendungsplan"

    Column {
        id: content
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 14 }
        spacing: 12

        Row {
            spacing: 8
            Icon { name: "calendar_month"; size: 16; color: "#8B83FF" }
            Text { text: "SENDUNGSPLAN"; color: "#B3FFFFFF"; font.pixelSize: 12; font.bold: true; font.letterSpacing: 1.2 }
        }
        Row {
            objectName: "currentRow"
            visible: !!block.currentShow
            width: parent.width
            spacing: 10
            PulsingDot { color: "#00E676"; dotSize: 6; anchors.verticalCenter: parent.verticalCenter }
            Column {
                width: parent.width - 28
                Text { text: "Gerade live"; color: "#00E676"; font.pixelSize: 11; font.bold: true }
                Text {
                    width: parent.width
                    text: block.currentShow ? block.currentShow.show : ""
                    color: "white"; font.pixelSize: 14; font.bold: true
                    elide: Text.ElideRight; maximumLineCount: 1
                }
                Text {
                    width: parent.width
                    text: block.currentShow ? block.currentShow.line : ""
                    color: "#8CFFFFFF"; font.pixelSize: 12
                    elide: Text.ElideRight; maximumLineCount: 1
                }
            }
        }
        Row {
            objectName: "nextRow"
            visible: !!block.nextShow
            width: parent.width
            spacing: 10
            Icon { name: "schedule"; size: 18; color: "#8CFFFFFF"; anchors.verticalCenter: parent.verticalCenter }
            Column {
                width: parent.width - 28
                Text { text: "ALS NÄCHSTES"; color: "#B3FFFFFF"; font.pixelSize: 11; font.bold: true; font.letterSpacing: 1 }
                Text {
                    width: parent.width
                    text: block.nextShow ? block.nextShow.show : ""
                    color: "white"; font.pixelSize: 14; font.bold: true
                    elide: Text.ElideRight; maximumLineCount: 1
                }
                Text {
                    width: parent.width
                    text: block.nextShow ? block.nextShow.line : ""
                    color: "#8CFFFFFF"; font.pixelSize: 12
                    elide: Text.ElideRight; maximumLineCount: 1
                }
            }
        }
    }
}
