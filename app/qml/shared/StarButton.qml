import QtQuick
import de.olvani.OlvaniFM

// The star that keeps a track in "Gemerkte Songs" (and lets go of it again): a heard
// track by artist and title, or with `followsCurrent` the one on air on the selected
// station. Hidden while there is nothing to keep.
IconButton {
    id: star
    property alias artist: kept.artist
    property alias title: kept.title
    property alias followsCurrent: kept.followsCurrent
    readonly property alias kept: kept.kept

    visible: kept.available
    icon: kept.kept ? "star" : "star_border"
    iconColor: kept.kept ? Theme.amber : Theme.textDim
    checkable: true
    checked: kept.kept
    accessibleName: kept.actionName
    onClicked: kept.toggle()

    KeptStar {
        id: kept
    }
}
