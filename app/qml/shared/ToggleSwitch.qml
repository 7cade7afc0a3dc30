import QtQuick
import de.olvani.OlvaniFM

// An on/off switch drawn from plain shapes (the same on every renderer): a track that fills
// with the accent when on and a round knob that slides across. A click, Space or Enter flips
// it; `toggled` tells the owner, which sets `checked` from its own state.
Rectangle {
    id: toggle
    property bool checked: false
    property string accessibleName
    signal toggled

    implicitWidth: 48
    implicitHeight: 28
    radius: height / 2
    color: checked ? Theme.accent : Theme.alpha(Theme.text, 0.16)
    border.width: 1
    border.color: checked ? Theme.accentLight : Theme.alpha(Theme.text, 0.24)
    activeFocusOnTab: true
    Behavior on color { ColorAnimation { duration: 120 } }

    Accessible.role: Accessible.CheckBox
    Accessible.name: accessibleName
    Accessible.checkable: true
    Accessible.checked: checked
    Accessible.onPressAction: toggle.toggled()
    Accessible.onToggleAction: toggle.toggled()
    Keys.onReturnPressed: toggle.toggled()
    Keys.onEnterPressed: toggle.toggled()
    Keys.onSpacePressed: toggle.toggled()

    Rectangle {
        objectName: "knob"
        width: toggle.height - 6
        height: width
        radius: width / 2
        anchors.verticalCenter: parent.verticalCenter
        x: toggle.checked ? toggle.width - width - 3 : 3
        color: Theme.text
        Behavior on x { NumberAnimation { duration: 120; easing.type: Easing.OutCubic } }
    }
    Rectangle {
        objectName: "hoverVeil"
        anchors.fill: parent
        radius: toggle.radius
        color: Theme.hoverVeil
        visible: mouse.containsMouse
    }
    FocusRing {}
    PointerTarget {
        id: mouse
        anchors.fill: parent
        onClicked: toggle.toggled()
    }
}
