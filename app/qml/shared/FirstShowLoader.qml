import QtQuick
import de.olvani.OlvaniFM

// Makes its item the first time it is on screen and keeps it from then on: for the controls
// of a tab that a listener who never opens the tab need not carry.
Loader {
    property bool shownOnce: false
    readonly property bool onScreen: OnScreen.shown
    onOnScreenChanged: if (onScreen) shownOnce = true
    active: shownOnce
}
