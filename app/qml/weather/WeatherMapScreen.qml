import QtQuick
import QtQuick.Layouts
import de.olvani.OlvaniFM

// The weather tab, on the glow background: the header with its refresh button, then the
// dotted Germany map with the state borders and the cities' temperatures, the legend,
// and the selected city's card. A press inside a state opens that state's screen.
AnimatedGlowBackground {
    id: screen
    objectName: "weatherMapScreen"
    readonly property alias screenState: st
    // The map, once the tab has been shown (see the loader below); null before.
    readonly property Item map: bodyLoader.item ? bodyLoader.item.map : null
    // Room kept free at the bottom for the floating navigation bar and the mini player.
    property real bottomRoom: Theme.navBarRoom

    WeatherMapScreenState {
        id: st
        onStateRequested: (name) => Routes.push(detailPage, {bundesland: name}, Routes.fancy)
    }
    Component {
        id: detailPage
        BundeslandDetailScreen {}
    }

    // The map and its cards are made the first time the tab is shown (about 1.3 MB); the
    // weather loads at start (the state above).
    FirstShowLoader {
        id: bodyLoader
        objectName: "weatherBody"
        anchors.fill: parent
        sourceComponent: Item {
            id: page
            readonly property alias map: map
            // Where the window has room beside the map, the selected city's card stands to
            // its right instead of below it: the map then keeps its size when a city is
            // selected, so its dots stay under the pointer (a second press on a
            // city-state's dot opens it).
            readonly property real besideRoom: map.width - map.frame.x - map.frame.width - 24
            readonly property bool cardBeside: besideRoom >= 280

            // A window too short for the map and the card below it scrolls.
            FitOrScroll {
                id: scroller
                objectName: "weatherScroll"
                anchors.fill: parent
                roomAbove: Theme.space14
                roomBelow: screen.bottomRoom
                roomBeside: Theme.pagePadding
                spacing: Theme.space12

                Item {
                    objectName: "header"
                    Layout.fillWidth: true
                    Layout.maximumWidth: Theme.contentMaxWidth
                    Layout.alignment: Qt.AlignHCenter
                    implicitHeight: 44
                    Row {
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: Theme.space8
                        Icon { name: "thermostat"; size: 22; color: Theme.weather; anchors.verticalCenter: parent.verticalCenter }
                        Text {
                            text: "WETTER DEUTSCHLAND"
                            color: Theme.textStrong
                            font.pixelSize: Theme.fontHeading
                            font.bold: true
                            font.letterSpacing: 1.6
                            anchors.verticalCenter: parent.verticalCenter
                            Accessible.role: Accessible.Heading
                            Accessible.name: "Wetter Deutschland"
                        }
                    }
                    IconButton {
                        objectName: "refresh"
                        anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                        icon: "refresh"
                        iconSize: 18
                        implicitWidth: 34
                        implicitHeight: 34
                        accessibleName: "Wetter aktualisieren"
                        onClicked: st.refresh()
                    }
                }

                Item {
                    objectName: "loadingView"
                    visible: st.showLoading
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Column {
                        anchors.centerIn: parent
                        spacing: Theme.space14
                        Spinner {
                            anchors.horizontalCenter: parent.horizontalCenter
                            size: 36
                            running: st.showLoading
                            Accessible.ignored: false
                            Accessible.role: Accessible.Indicator
                            Accessible.name: "Wetter wird geladen"
                        }
                        Text {
                            objectName: "loadingText"
                            text: "Lade Wetter für 23 Städte..."
                            color: Theme.textDim
                            font.pixelSize: Theme.fontBody
                        }
                    }
                }

                CityMap {
                    id: map
                    objectName: "map"
                    visible: !st.showLoading
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.preferredHeight: Theme.mapLeastHeight
                    mapState: st
                    tooltip: Component {
                        CityTooltip {
                            card: st.selected
                            onTapped: st.clearSelection()
                        }
                    }
                    overlay: Repeater {
                        model: st.stateButtons
                        delegate: StateButton {
                            onActivated: (name) => st.openState(name)
                        }
                    }

                    DottedGermanyPainter {
                        anchors.fill: parent
                    }
                    StateBordersPainter {
                        anchors.fill: parent
                    }
                }

                Item {
                    objectName: "legend"
                    visible: !st.showLoading
                    Layout.fillWidth: true
                    implicitHeight: legend.height
                    Flow {
                        id: legend
                        readonly property real fullWidth: {
                            let w = 0
                            for (let i = 0; i < legendItems.count; ++i) w += legendItems.itemAt(i).width
                            return w + spacing * Math.max(0, legendItems.count - 1)
                        }
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: Math.min(parent.width, fullWidth)
                        spacing: Theme.space14
                        Repeater {
                            id: legendItems
                            model: st.legend
                            delegate: Row {
                                required property var modelData
                                spacing: 5
                                Rectangle { width: 10; height: 10; radius: 5; color: modelData.color; anchors.verticalCenter: parent.verticalCenter }
                                Text { text: modelData.label; color: Theme.textSoft; font.pixelSize: Theme.fontSmall }
                            }
                        }
                    }
                }

                WeatherProblem {
                    mapState: st
                    visible: !st.showLoading && text !== ""
                    Layout.fillWidth: true
                }

                CityDetailCard {
                    objectName: "detailCard"
                    visible: !st.showLoading && st.hasSelection && !page.cardBeside
                    Layout.fillWidth: true
                    Layout.maximumWidth: 420
                    Layout.alignment: Qt.AlignHCenter
                    city: st.selected
                    showChips: true
                }
            }

            CityDetailCard {
                objectName: "detailCardBeside"
                parent: scroller.contentItem
                visible: !st.showLoading && st.hasSelection && page.cardBeside
                x: scroller.column.x + map.x + map.frame.x + map.frame.width + 24
                y: scroller.column.y + map.y + map.frame.y
                width: Math.min(420, page.besideRoom)
                city: st.selected
                showChips: true
            }
        }
    }
}
