import QtQuick
import de.olvani.OlvaniFM

// One line under a weather map that says in German why the last load brought no (or not
// all) weather; empty and hidden when it went well. The refresh button retries.
Text {
    id: line
    // The screen's state (a CityMapState).
    property var mapState

    objectName: "weatherProblem"
    visible: text !== ""
    horizontalAlignment: Text.AlignHCenter
    wrapMode: Text.WordWrap
    color: Theme.orange
    font.pixelSize: Theme.fontSmall
    text: {
        if (!mapState) return ""
        switch (mapState.problem) {
        case CityMapState.Unreachable:
            return "Der Wetterdienst ist nicht erreichbar. Aktualisieren versucht es erneut."
        case CityMapState.BadAnswer:
            return "Die Wetterdaten konnten nicht gelesen werden. Aktualisieren versucht es erneut."
        case CityMapState.ServerStatus:
            return "Der Wetterdienst ist gerade nicht verfügbar. Aktualisieren versucht es erneut."
        case CityMapState.CitiesMissing:
            return "Für " + mapState.missingCities + " von " + mapState.citiesAsked
                    + " Städten liegen keine Wetterdaten vor."
        }
        return ""
    }
}
