import QtQuick
import de.olvani.OlvaniFM

// The place of a tab whose screen is not part of this build yet.
AnimatedGlowBackground {
    id: tab
    property string title
    Accessible.role: Accessible.Pane
    Accessible.name: title
}
