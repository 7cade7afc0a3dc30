import QtQuick
import QtQuick.Controls
import de.olvani.OlvaniFM

// The sleep timer's menu ("Einschlaftimer"): the lengths, "Bis Sendungsende" while a show
// is on air, and while a timer runs its time left with "+15 Min." and "Aus". Drawn by the
// app itself (no style shadow), so it looks the same on every renderer.
Popup {
    id: menu
    objectName: "sleepTimerMenu"
    readonly property alias timerState: st

    width: 260
    padding: Theme.space8
    modal: false
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    // Kept inside the window.
    margins: Theme.space8

    // Opens over `item`, centred on it or on a point of it: above it where the window has
    // room, else below.
    function openAt(item, px, py) {
        parent = item
        const cx = px === undefined ? item.width / 2 : px
        const top = py === undefined ? 0 : py
        const bottom = py === undefined ? item.height : py
        x = cx - width / 2
        const above = item.mapToItem(null, 0, top).y - implicitHeight - 8
        y = above >= 8 ? top - implicitHeight - 8 : bottom + 8
        open()
    }

    SleepTimerState {
        id: st
    }
    // The keyboard starts on the first choice, whatever had the focus the last time.
    onOpened: if (choices.count > 0) choices.itemAt(0).forceActiveFocus()

    background: Rectangle {
        radius: 16
        color: Theme.surface
        border.width: 1
        border.color: Theme.alpha(Theme.accent, 0.55)
    }

    contentItem: Column {
        spacing: Theme.space2
        Accessible.role: Accessible.PopupMenu
        Accessible.name: "Einschlaftimer"

        Row {
            spacing: Theme.space8
            leftPadding: Theme.space8
            height: 30
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: "bedtime"
                color: Theme.accentLight
            }
            Text {
                objectName: "sleepMenuTitle"
                anchors.verticalCenter: parent.verticalCenter
                text: st.active ? st.remainingText : "Einschlaftimer"
                color: Theme.textStrong
                font.pixelSize: Theme.fontBodyStrong
                font.bold: true
            }
        }

        // While a timer runs: extend or switch off.
        Row {
            visible: st.active
            spacing: Theme.space8
            leftPadding: Theme.space8
            bottomPadding: Theme.space4
            Repeater {
                model: [
                    {name: "sleepExtend", text: "+15 Min.", act: () => st.extend(15)},
                    {name: "sleepCancel", text: "Aus", act: () => { st.cancel(); menu.close() }}
                ]
                Rectangle {
                    required property var modelData
                    objectName: modelData.name
                    width: 100
                    height: 32
                    radius: 16
                    color: Theme.alpha(Theme.text, 0.08)
                    activeFocusOnTab: true
                    Accessible.role: Accessible.Button
                    Accessible.name: modelData.text
                    Accessible.onPressAction: modelData.act()
                    Keys.onReturnPressed: modelData.act()
                    Keys.onSpacePressed: modelData.act()
                    Text {
                        anchors.centerIn: parent
                        text: parent.modelData.text
                        color: Theme.text
                        font.pixelSize: Theme.fontBody
                    }
                    Rectangle {
                        anchors.fill: parent
                        radius: parent.radius
                        color: Theme.hoverVeil
                        visible: extendTarget.containsMouse
                    }
                    FocusRing {}
                    PointerTarget {
                        id: extendTarget
                        anchors.fill: parent
                        onClicked: parent.modelData.act()
                    }
                }
            }
        }

        Rectangle {
            visible: st.active
            width: parent.width
            height: 1
            color: Theme.hairline
        }

        Repeater {
            id: choices
            objectName: "sleepOptions"
            model: st.options
            Rectangle {
                id: option
                required property var modelData
                objectName: "sleepOption" + modelData.minutes
                width: menu.availableWidth
                height: modelData.detail ? 44 : 34
                radius: 10
                color: target.containsMouse || activeFocus ? Theme.hoverVeil : "transparent"
                activeFocusOnTab: true
                Accessible.role: Accessible.MenuItem
                Accessible.name: modelData.label
                Accessible.onPressAction: pick()
                Keys.onReturnPressed: pick()
                Keys.onEnterPressed: pick()
                Keys.onSpacePressed: pick()
                Keys.onDownPressed: nextItemInFocusChain(true).forceActiveFocus()
                Keys.onUpPressed: nextItemInFocusChain(false).forceActiveFocus()

                function pick() {
                    st.choose(modelData.minutes)
                    menu.close()
                }

                Column {
                    anchors { left: parent.left; leftMargin: Theme.space12; verticalCenter: parent.verticalCenter }
                    Text {
                        text: option.modelData.label
                        color: Theme.text
                        font.pixelSize: Theme.fontBodyStrong
                    }
                    Text {
                        visible: text !== ""
                        text: option.modelData.detail
                        color: Theme.textDim
                        font.pixelSize: Theme.fontSmall
                    }
                }
                PointerTarget {
                    id: target
                    anchors.fill: parent
                    onClicked: option.pick()
                }
            }
        }
    }
}
