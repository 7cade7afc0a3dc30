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
        spacing: 12
        Item { Layout.preferredWidth: 12 }
        Icon {
            Layout.topMargin: 20
            name: "notifications_off"
            size: 26
            color: Theme.playing
        }
        Label {
            objectName: "recoveryTitle"
            Layout.topMargin: 20
            Layout.fillWidth: true
            text: dialog.title
            font.pixelSize: 20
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
        font.pixelSize: 15
        lineHeight: 1.2
    }

    footer: DialogButtonBox {
        alignment: Qt.AlignRight
        Button {
            id: later
            objectName: "recoveryLater"
            text: "Später"
            flat: true
            Material.foreground: Theme.textDim
            Accessible.name: "Später"
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
            onClicked: dialog.appState.recoveryLater()
            FocusRing {}
        }
        Button {
            objectName: "recoveryActivate"
            text: "Aktivieren"
            flat: true
            focus: true
            Material.foreground: Theme.accent
            Accessible.name: "Aktivieren"
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
            onClicked: dialog.appState.recoveryActivate()
            FocusRing {}
        }
    }
}
