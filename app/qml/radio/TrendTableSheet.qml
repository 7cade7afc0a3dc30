import QtQuick
import de.olvani.OlvaniFM

// The listener trend as a table in a bottom sheet: newest first, each row with
// its time, a bar of its share between the smallest and the largest count
// (never below 6 %) and the count; a summary of min, max and mean on top.
Item {
    id: page
    objectName: "trendTableSheet"
    // QList<ListenerSample>, oldest first.
    property var samples
    property color color: Theme.accent
    readonly property alias model: rows

    TrendTableModel {
        id: rows
        samples: page.samples
    }

    Rectangle {
        objectName: "trendTablePanel"
        x: (page.width - width) / 2
        width: Math.min(page.width, 640)
        // 0.72 of the window high; the rounding of the bottom corners lies below its edge.
        height: 0.72 * page.height + radius
        y: page.height - 0.72 * page.height
        radius: 24
        color: Theme.sheet
        // Presses on the panel stay on it (the barrier behind closes the sheet).
        MouseArea { anchors.fill: parent }

        Column {
            id: head
            anchors { left: parent.left; right: parent.right; top: parent.top; margins: Theme.space18 }
            topPadding: -Theme.space8
            spacing: Theme.space8
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 40
                height: 4
                radius: 2
                color: Theme.alpha(Theme.text, 0.24)
            }
            Text {
                text: "HÖRER-TREND"
                color: Theme.textStrong
                font.pixelSize: Theme.fontBodyStrong
                font.bold: true
                font.letterSpacing: 1.4
                Accessible.role: Accessible.Heading
                Accessible.name: "Hörer-Trend"
            }
            Text {
                objectName: "summary"
                text: rows.summary
                color: Theme.textSoft
                font.pixelSize: Theme.fontBody
            }
            Row {
                width: parent.width
                Text { width: 80; text: "ZEIT"; color: Theme.textDim; font.pixelSize: Theme.fontCaption; font.bold: true }
                Text { width: parent.width - 140; text: "VERLAUF"; color: Theme.textDim; font.pixelSize: Theme.fontCaption; font.bold: true }
                Text {
                    width: 60
                    horizontalAlignment: Text.AlignRight
                    text: "HÖRER"
                    color: Theme.textDim
                    font.pixelSize: Theme.fontCaption
                    font.bold: true
                }
            }
            Rectangle { width: parent.width; height: 1; color: Theme.hairline }
        }

        ListView {
            id: list
            objectName: "trendRows"
            anchors { left: parent.left; right: parent.right; top: head.bottom; bottom: parent.bottom; leftMargin: Theme.space18; rightMargin: Theme.space18; topMargin: Theme.space4; bottomMargin: parent.radius }
            clip: true
            model: rows
            boundsBehavior: Flickable.StopAtBounds
            delegate: Rectangle {
                required property string time
                required property int listeners
                required property real fraction
                required property bool shaded
                width: list.width
                height: 28
                color: shaded ? Theme.alpha(Theme.text, 0.04) : "transparent"
                Text {
                    x: 4
                    width: 76
                    anchors.verticalCenter: parent.verticalCenter
                    text: time
                    color: Theme.textSoft
                    font.pixelSize: Theme.fontLabel
                }
                Item {
                    id: area
                    x: 80
                    width: parent.width - 140
                    height: 10
                    anchors.verticalCenter: parent.verticalCenter
                    Rectangle {
                        objectName: "bar"
                        width: area.width * fraction
                        height: parent.height
                        radius: 5
                        color: page.color
                    }
                }
                Text {
                    x: parent.width - 64
                    width: 60
                    anchors.verticalCenter: parent.verticalCenter
                    horizontalAlignment: Text.AlignRight
                    text: listeners
                    color: Theme.text
                    font.pixelSize: Theme.fontLabel
                }
            }
        }
    }
}
