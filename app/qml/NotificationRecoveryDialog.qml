import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import de.olvani.OlvaniFM

// Explains once why notifications matter and offers the desktop's notification settings.
// Closing it in any other way (Escape, a tap outside) is "Später".
Dialog {
    id: dialog
    objectName: "notificationRecoveryDialog"
    required property OlvaniFMAppState appState

    modal: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(460, (parent ? parent.width : 460) - 32)
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    focus: true
    // A dialog's popup is announced as a dialog, named by its title.
    title: "Benachrichtigungen sind aus"

    Connections {
        target: dialog.appState
        function onRecoveryDialogOpenChanged() {
            if (dialog.appState.recoveryDialogOpen) dialog.open()
            else dialog.close()
        }
    }
    onClosed: appState.recoveryLater()

    header: RowLayout {
        spacing: Theme.space12
        Item { Layout.preferredWidth: 12 }
        Icon {
            Layout.topMargin: Theme.space20
            name: "notifications_off"
            size: 26
            color: Theme.playing
        }
        Label {
            objectName: "recoveryTitle"
            Layout.topMargin: Theme.space20
            Layout.fillWidth: true
            text: dialog.title
            font.pixelSize: Theme.fontHeadline
            font.weight: Font.DemiBold
            wrapMode: Text.WordWrap
        }
    }

    contentItem: Label {
        objectName: "recoveryBody"
        text: "Damit du die Wiedergabe (Play/Pause) und den aktuellen Song in der Statusleiste siehst, muss Olvani FM Benachrichtigungen senden dürfen – aktuell sind sie für diese App deaktiviert.\n\n"
              + "Ein Tipp auf „Aktivieren\" öffnet die Notification-Einstellungen von Olvani FM. Dort nur noch einmal auf den Schalter tippen – fertig."
        wrapMode: Text.WordWrap
        color: Theme.textSoft
        font.pixelSize: Theme.fontTitle
        lineHeight: 1.2
    }

    // The panel and the scrim are the app's own: the style's draw their shadow through a
    // shader that the software renderer lacks, which left the panel out entirely.
    background: Rectangle {
        objectName: "recoveryPanel"
        radius: 20
        color: Theme.surface
        border.width: 1
        border.color: Theme.hairline
    }
    Overlay.modal: Rectangle {
        objectName: "recoveryScrim"
        color: Theme.scrim
    }

    footer: DialogButtonBox {
        alignment: Qt.AlignRight
        padding: Theme.space12
        background: Item {}
        DialogAction {
            id: later
            objectName: "recoveryLater"
            text: "Später"
            tint: Theme.textDim
            onClicked: dialog.appState.recoveryLater()
        }
        DialogAction {
            objectName: "recoveryActivate"
            text: "Aktivieren"
            focus: true
            tint: Theme.accent
            onClicked: dialog.appState.recoveryActivate()
        }
    }

    // A text button of the dialog, its text as written (the style would put it in capitals).
    component DialogAction: Button {
        id: action
        property color tint
        flat: true
        font.capitalization: Font.MixedCase
        font.pixelSize: Theme.fontTitle
        font.weight: Font.DemiBold
        Accessible.name: text
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
        contentItem: Text {
            text: action.text
            font: action.font
            color: action.tint
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
        background: Rectangle {
            implicitWidth: 88
            implicitHeight: 40
            radius: 10
            color: action.down ? Theme.alpha(action.tint, 0.24)
                 : action.hovered ? Theme.alpha(action.tint, 0.14) : "transparent"
        }
        HoverHandler {
            cursorShape: Qt.PointingHandCursor
        }
        FocusRing {}
    }
}
