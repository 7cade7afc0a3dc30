import QtQuick
import QtQuick.Controls
import de.olvani.OlvaniFM

// One text field of the requests tab, bound to a FormField of the screen's
// state: an icon in front, the hint while empty, the error under the field.
// Locked (filled from a Spotify link): not editable, dimmed, no hint, a thin
// green border and a small lock at the end. With `maxLines` 2 it is two lines
// high and wraps; Enter then sends (`accepted`), Shift+Enter breaks the line.
Column {
    id: root
    property FormField field
    property string icon
    property bool locked: false
    property int maxLines: 1
    property string accessibleName
    readonly property Item input: maxLines > 1 ? area : line
    readonly property bool hasError: field !== null && field.errorText !== ""
    // Enter in the field.
    signal accepted

    spacing: Theme.space4

    Rectangle {
        id: box
        objectName: "fieldBox"
        width: parent.width
        height: root.maxLines > 1 ? 74 : 50
        radius: 12
        color: Theme.alpha(Theme.text, root.locked ? 0.03 : 0.06)
        border.width: root.locked || root.hasError || root.input.activeFocus ? 1.5 : 1
        border.color: root.locked ? Theme.live
                    : root.hasError ? Theme.playing
                    : root.input.activeFocus ? Theme.accentLight
                    : Theme.hairline

        Icon {
            id: lead
            visible: root.icon !== ""
            anchors { left: parent.left; leftMargin: Theme.space14; top: parent.top; topMargin: 15 }
            name: root.icon
            size: 20
            color: root.locked ? Theme.textFaint : Theme.textDim
        }

        TextField {
            id: line
            objectName: "lineInput"
            visible: root.maxLines === 1
            enabled: root.maxLines === 1 && !root.locked
            anchors {
                left: lead.visible ? lead.right : parent.left; leftMargin: lead.visible ? Theme.space6 : Theme.space8
                right: lock.visible ? lock.left : parent.right; rightMargin: Theme.space4
                top: parent.top; bottom: parent.bottom
            }
            topPadding: 0
            bottomPadding: 0
            verticalAlignment: TextInput.AlignVCenter
            text: root.field ? root.field.text : ""
            onTextEdited: root.field.text = text
            onAccepted: root.accepted()
            placeholderText: root.locked ? "" : (root.field ? root.field.hint : "")
            placeholderTextColor: Theme.textFaint
            color: root.locked ? Theme.textDim : Theme.text
            selectionColor: Theme.accent
            font.pixelSize: Theme.fontTitle
            background: Item {}
            activeFocusOnTab: true
            // The hint is the field's accessible description (the text field sets it).
            Accessible.name: root.accessibleName
        }

        Flickable {
            id: areaScroll
            visible: root.maxLines > 1
            anchors {
                left: lead.visible ? lead.right : parent.left; leftMargin: lead.visible ? Theme.space6 : Theme.space8
                right: parent.right; rightMargin: Theme.space8
                top: parent.top; bottom: parent.bottom; topMargin: Theme.space2; bottomMargin: Theme.space2
            }
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            // Only a message longer than the two lines scrolls here; otherwise the wheel
            // and drags move the page.
            interactive: contentHeight > height

            TextArea.flickable: TextArea {
                id: area
                objectName: "areaInput"
                enabled: root.maxLines > 1 && !root.locked
                text: root.field ? root.field.text : ""
                onTextChanged: if (root.field && root.field.text !== text) root.field.text = text
                placeholderText: root.locked ? "" : (root.field ? root.field.hint : "")
                placeholderTextColor: Theme.textFaint
                color: root.locked ? Theme.textDim : Theme.text
                selectionColor: Theme.accent
                font.pixelSize: Theme.fontTitle
                wrapMode: TextEdit.Wrap
                background: Item {}
                activeFocusOnTab: true
                // Tab moves on to the next control instead of typing a tab.
                Keys.onTabPressed: (event) => root.moveFocus(event, true)
                Keys.onBacktabPressed: (event) => root.moveFocus(event, false)
                Keys.onReturnPressed: (event) => root.enterPressed(event)
                Keys.onEnterPressed: (event) => root.enterPressed(event)
                Accessible.name: root.accessibleName
            }
        }

        Icon {
            id: lock
            objectName: "lock"
            visible: root.locked
            anchors { right: parent.right; rightMargin: Theme.space14; verticalCenter: parent.verticalCenter }
            name: "lock"
            size: 16
            color: Theme.live
        }

        FocusRing {
            target: box
            visible: root.input.activeFocus
        }
    }

    Text {
        objectName: "errorText"
        visible: root.hasError
        leftPadding: Theme.space14
        text: root.field ? root.field.errorText : ""
        color: Theme.playing
        font.pixelSize: Theme.fontLabel
        Accessible.role: Accessible.StaticText
        Accessible.name: root.accessibleName + ": " + text
    }

    function moveFocus(event, forward) {
        area.nextItemInFocusChain(forward).forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
        event.accepted = true
    }

    function enterPressed(event) {
        if (event.modifiers & Qt.ShiftModifier) {
            event.accepted = false  // a line break
            return
        }
        event.accepted = true
        root.accepted()
    }
}
