import QtQuick
import de.olvani.OlvaniFM

// A station's listener trend (listener counts, oldest first) as a filled line.
Item {
    id: spark
    property var samples: []
    property color color: Theme.accent

    implicitHeight: 34
    Accessible.role: Accessible.Graphic
    Accessible.name: "Hörertrend"

    Text {
        anchors.centerIn: parent
        visible: spark.samples.length < 2
        text: "Trend wird gesammelt …"
        color: Theme.alpha(Theme.text, 0.3)
        font.pixelSize: Theme.fontCaption
    }
    SparkPainter {
        anchors.fill: parent
        visible: spark.samples.length >= 2
        samples: spark.samples
        color: spark.color
    }
}
