import QtQuick
import QtQuick.Controls
import de.olvani.OlvaniFM

// The pointer's side of a control: the hand over it, `containsMouse` for the
// control's hover look and, for a control that shows only an icon, its German
// tooltip (its accessible name) after the desktop's usual delay.
MouseArea {
    // The tooltip's text; empty: none.
    property string tip

    hoverEnabled: true
    cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
    ToolTip.visible: tip !== "" && containsMouse && !pressed
    ToolTip.delay: Theme.toolTipDelay
    ToolTip.text: tip
}
