import QtQuick
import de.olvani.OlvaniFM

// A Material icon by its ligature name.
Text {
    id: icon
    property string name
    property real size: 18

    text: name
    color: Theme.text
    font.family: "Material Icons"
    font.pixelSize: size
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    Accessible.ignored: true
}
