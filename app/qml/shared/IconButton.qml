import QtQuick
import de.olvani.OlvaniFM

// A round button showing one icon; reachable by keyboard (Tab, then Enter or Space).
// Its accessible name is also its tooltip.
Rectangle {
    id: button
    property string icon
    property real iconSize: 20
    property color iconColor: Theme.text
    property string accessibleName
    // A button that shows an on/off state (the heart) is a check box to a screen reader.
    property bool checkable: false
    property bool checked: false
    signal clicked

    implicitWidth: 40
    implicitHeight: 40
    radius: width / 2
    color: Theme.alpha(Theme.text, 0.08)
    activeFocusOnTab: true

    Accessible.role: checkable ? Accessible.CheckBox : Accessible.Button
    Accessible.name: accessibleName
    Accessible.checkable: checkable
    Accessible.checked: checked
    Accessible.onPressAction: button.clicked()
    Accessible.onToggleAction: button.clicked()
    Keys.onReturnPressed: button.clicked()
    Keys.onEnterPressed: button.clicked()
    Keys.onSpacePressed: button.clicked()

    // The hover look, over whatever colour the button has.
    Rectangle {
        objectName: "hoverVeil"
        anchors.fill: parent
        radius: button.radius
        color: Theme.hoverVeil
        visible: mouse.containsMouse
    }
    Icon {
        anchors.centerIn: parent
        name: button.icon
        size: button.iconSize
        color: button.iconColor
    }
    FocusRing {}

    PointerTarget {
        id: mouse
        anchors.fill: parent
        tip: button.accessibleName
        onClicked: button.clicked()
    }
}
