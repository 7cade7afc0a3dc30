import QtQuick
import QtQuick.Layouts
import de.olvani.OlvaniFM

// One federal state on its own page: the app bar (back, the state's name, refresh), the
// state's dotted map scaled to the page with its cities' temperatures, and the selected
// city's card. Opened from the weather tab over a fancy route; Escape or the back arrow
// closes it.
Rectangle {
    id: page
    objectName: "bundeslandDetailScreen"
    // The state shown, by its name; fixed for the page's life.
    property string bundesland
    readonly property alias screenState: st
    readonly property alias map: map

    color: Theme.window
    gradient: Gradient {
        GradientStop { position: 0; color: Theme.pageTop }
        GradientStop { position: 0.5; color: Theme.window }
        GradientStop { position: 1; color: Theme.pageBottom }
    }

    BundeslandDetailScreenState {
        id: st
        bundesland: page.bundesland
    }

    // Presses that no control takes stay on this page.
    MouseArea {
        anchors.fill: parent
    }

    Item {
        id: appBar
        objectName: "appBar"
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 60
        IconButton {
            id: back
            objectName: "back"
            anchors { left: parent.left; leftMargin: Theme.space12; verticalCenter: parent.verticalCenter }
            icon: "arrow_back"
            accessibleName: "Zurück"
            onClicked: Routes.pop()
        }
        Text {
            objectName: "title"
            anchors { left: back.right; leftMargin: Theme.space14; right: refresh.left; rightMargin: Theme.space14; verticalCenter: parent.verticalCenter }
            text: page.bundesland
            color: Theme.text
            font.pixelSize: Theme.fontHeadline
            font.bold: true
            elide: Text.ElideRight
            Accessible.role: Accessible.Heading
            Accessible.name: page.bundesland
        }
        IconButton {
            id: refresh
            objectName: "refresh"
            anchors { right: parent.right; rightMargin: Theme.space12; verticalCenter: parent.verticalCenter }
            icon: "refresh"
            accessibleName: "Wetter aktualisieren"
            onClicked: st.refresh()
        }
    }

    Spinner {
        objectName: "loadingIndicator"
        anchors.centerIn: parent
        size: 36
        running: st.showLoading
        Accessible.ignored: false
        Accessible.role: Accessible.Indicator
        Accessible.name: "Wetter wird geladen"
    }

    // A window too short for the map and the card below it scrolls.
    FitOrScroll {
        objectName: "stateScroll"
        visible: !st.showLoading
        anchors {
            left: parent.left
            right: parent.right
            top: appBar.bottom
            bottom: parent.bottom
        }
        roomAbove: Theme.pagePadding
        roomBelow: Theme.pagePadding
        roomBeside: Theme.pagePadding
        spacing: Theme.space14

        CityMap {
            id: map
            objectName: "map"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: Theme.mapLeastHeight
            mapState: st
            tooltip: Component {
                CityTooltip {
                    card: st.selected
                    compact: true
                    onTapped: st.clearSelection()
                }
            }

            StateDottedPainter {
                anchors.fill: parent
                bundesland: st.bundesland
            }
        }

        WeatherProblem {
            mapState: st
            Layout.fillWidth: true
        }

        CityDetailCard {
            objectName: "detailCard"
            visible: st.hasSelection
            Layout.fillWidth: true
            Layout.maximumWidth: 420
            Layout.alignment: Qt.AlignHCenter
            city: st.selected
            showChips: false
        }
    }
}
