import QtQuick
import OlvaniFM

// A station's listener trend (listener counts, oldest first) as a filled line.
Item {
    id: spark
    property var samples: []
    property color color: "#6C63FF"

    implicitHeight: 34
    Accessible.role: Accessible.Graphic
    Accessible.name: "Hörertrend"

    Text {
        anchors.centerIn: parent
        visible: spark.samples.length < 2
        text: "Trend wird gesammelt …"
        color: Qt.rgba(1, 1, 1, 0.3)
        font.pixelSize: 10
    }
    SparkPainter {
        anchors.fill: parent
        visible: spark.samples.length >= 2
        samples: spark.samples
        color: spark.color
    }
}
