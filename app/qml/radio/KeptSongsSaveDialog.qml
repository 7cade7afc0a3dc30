import QtQuick
import QtQuick.Dialogs
import de.olvani.OlvaniFM

// The file dialog that saves the kept songs as a text file. A file of its own, loaded on
// the first save, so that Qt's dialog libraries are not loaded at start.
Item {
    id: save
    required property KeptSongsModel songs

    function open() { dialog.open() }

    FileDialog {
        id: dialog
        objectName: "keptSongsSaveDialog"
        title: "Gemerkte Songs speichern"
        fileMode: FileDialog.SaveFile
        nameFilters: ["Textdateien (*.txt)"]
        defaultSuffix: "txt"
        acceptLabel: "Speichern"
        rejectLabel: "Abbrechen"
        currentFolder: save.songs.suggestedFolder
        selectedFile: save.songs.suggestedFile
        onAccepted: save.songs.exportTo(selectedFile)
    }
    FileDialogLook {
        dialog: dialog
        background: Component {
            Rectangle {
                implicitWidth: 600
                implicitHeight: 400
                radius: 16
                color: Theme.surface
                border.width: 1
                border.color: Theme.hairline
            }
        }
    }
}
