import QtQuick
import QtQuick.Controls
import de.olvani.OlvaniFM

// The radio tab: header, mini player, audio-status banner and the station list
// (section head, grid of station cards with the extras tile, schedule, history),
// all on the glow background.
AnimatedGlowBackground {
    id: screen
    objectName: "playerScreen"
    readonly property alias screenState: st
    readonly property alias miniPlayer: miniBar
    // Room kept free at the bottom for the floating navigation bar.
    property real bottomRoom: Theme.navBarRoom
    signal openExtras
    signal nowPlayingRequested
    // The glow stands still while the list scrolls: its once-a-second step repaints the
    // whole window, which made the frame it fell in late.
    held: list.moving

    PlayerScreenState {
        id: st
    }
    ShowRemindersState {
        id: reminders
    }
    Component {
        id: settingsPage
        SettingsPage {}
    }
    Component {
        id: weekSchedule
        WeekScheduleSheet {}
    }

    Column {
        id: top
        anchors { left: parent.left; right: parent.right; top: parent.top }
        spacing: Theme.space10
        topPadding: Theme.space14

        // Header.
        Item {
            objectName: "header"
            x: (parent.width - width) / 2
            width: Math.min(parent.width - 2 * Theme.pagePadding, Theme.contentMaxWidth)
            height: 44

            GradientText {
                id: brand
                anchors { left: parent.left; verticalCenter: parent.verticalCenter }
                text: "OLVANI FM"
                font.pixelSize: Theme.fontDisplay
                font.bold: true
                font.letterSpacing: 2
                from: Theme.accentLight
                to: Theme.playing
                Accessible.role: Accessible.Heading
                Accessible.name: "Olvani FM"
            }
            Pill {
                objectName: "headerBadge"
                visible: st.headerLive
                anchors { left: brand.right; leftMargin: Theme.space12; verticalCenter: parent.verticalCenter }
                pillColor: Theme.alert
                dotColor: Theme.alert
                dotSize: 6
                pulsing: true
                text: st.headerBadgeText
                color: Theme.alpha(Theme.alert, 0.2)
            }
            IconButton {
                objectName: "refresh"
                anchors { right: gear.left; rightMargin: Theme.space8; verticalCenter: parent.verticalCenter }
                icon: "refresh"
                accessibleName: "Aktualisieren"
                onClicked: st.refresh()
            }
            IconButton {
                id: gear
                objectName: "settings"
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                icon: "settings"
                accessibleName: "Einstellungen"
                onClicked: Routes.push(settingsPage, {}, Routes.fancy)
            }
        }

        MiniPlayerBar {
            id: miniBar
            x: (parent.width - width) / 2
            width: Math.min(parent.width - 2 * Theme.pagePadding, Theme.contentMaxWidth)
            onNowPlayingRequested: screen.nowPlayingRequested()
        }

        // The audio-status banner, while start-up reports a problem.
        Loader {
            objectName: "audioStatusBanner"
            active: AppGlobals.showAudioStatus
            visible: active
            x: (parent.width - width) / 2
            width: Math.min(parent.width - 2 * Theme.pagePadding, Theme.contentMaxWidth)
            sourceComponent: Rectangle {
                height: bannerText.implicitHeight + 16
                radius: 12
                color: Theme.alpha(AppGlobals.audioStatusColor, 0.12)
                border.width: 1
                border.color: Theme.alpha(AppGlobals.audioStatusColor, 0.4)
                opacity: AppGlobals.audioServiceReady ? 0 : 1
                Behavior on opacity { NumberAnimation { duration: 500 } }
                Accessible.role: Accessible.AlertMessage
                Accessible.name: AppGlobals.audioStatusText
                Text {
                    id: bannerText
                    anchors.centerIn: parent
                    text: AppGlobals.audioStatusText
                    color: AppGlobals.audioStatusColor
                    font.pixelSize: Theme.fontLabel
                    font.bold: true
                }
            }
        }
    }

    // The station list; pull it down to refresh.
    Flickable {
        id: list
        objectName: "stationList"
        anchors { left: parent.left; right: parent.right; top: top.bottom; topMargin: Theme.space8; bottom: parent.bottom }
        clip: true
        contentWidth: width
        contentHeight: content.height + screen.bottomRoom + 16
        boundsBehavior: Flickable.DragOverBounds
        flickableDirection: Flickable.VerticalFlick
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        Column {
            id: content
            x: (list.width - width) / 2
            width: Math.min(list.width - 2 * Theme.pagePadding, Theme.contentMaxWidth)
            spacing: Theme.space18
            topPadding: Theme.space6

            // Section head.
            Item {
                width: parent.width
                height: 24
                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: Theme.space8
                    Icon { name: "library_music"; size: 18; color: Theme.accentLight }
                    Text {
                        text: "DEINE SENDER"
                        color: Theme.textStrong
                        font.pixelSize: Theme.fontBody
                        font.bold: true
                        font.letterSpacing: 1.4
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
                Text {
                    objectName: "liveCount"
                    anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                    visible: st.liveCountText !== ""
                    text: st.liveCountText
                    color: Theme.live
                    font.pixelSize: Theme.fontBody
                    font.bold: true
                }
            }

            // Loading.
            Item {
                objectName: "loadingIndicator"
                readonly property bool shown: st.stationArea === PlayerScreenState.Loading
                visible: shown
                width: parent.width
                height: shown ? 160 : 0
                Spinner {
                    anchors.centerIn: parent
                    size: 36
                    running: parent.shown
                    Accessible.ignored: false
                    Accessible.role: Accessible.Indicator
                    Accessible.name: "Sender werden geladen"
                }
            }

            // The error block.
            Column {
                objectName: "errorBlock"
                readonly property bool shown: st.stationArea === PlayerScreenState.Error
                visible: shown
                width: parent.width
                height: shown ? implicitHeight : 0
                spacing: Theme.space12
                topPadding: Theme.space30
                bottomPadding: Theme.space30
                Icon { anchors.horizontalCenter: parent.horizontalCenter; name: "wifi_off"; size: 44; color: Theme.textDim }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "Sender konnten nicht geladen werden"
                    color: Theme.text
                    font.pixelSize: Theme.fontTitle
                }
                Rectangle {
                    objectName: "retryButton"
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: retryText.implicitWidth + 36
                    height: 40
                    radius: 20
                    color: retryMouse.containsMouse ? Theme.accentLight : Theme.accent
                    activeFocusOnTab: true
                    Accessible.role: Accessible.Button
                    Accessible.name: "Erneut versuchen"
                    Accessible.onPressAction: st.retryStations()
                    Keys.onReturnPressed: st.retryStations()
                    Keys.onEnterPressed: st.retryStations()
                    Keys.onSpacePressed: st.retryStations()
                    FocusRing {}
                    Text { id: retryText; anchors.centerIn: parent; text: "Erneut versuchen"; color: Theme.text; font.pixelSize: Theme.fontBodyStrong; font.bold: true }
                    PointerTarget { id: retryMouse; anchors.fill: parent; onClicked: st.retryStations() }
                }
            }

            // The station grid: 4 / 3 / 2 columns, cells 0.74 as wide as high, the
            // extras tile in the cell after the last card. Cards exist only for the rows
            // the list shows and a row or two around them: the view inside keeps to the
            // part of the grid that lies in the list's viewport and scrolls along with it.
            Item {
                id: grid
                objectName: "stationGrid"
                readonly property bool shown: st.stationArea === PlayerScreenState.Grid
                visible: shown
                width: parent.width
                height: shown ? rowCount * (cellHeight + spacing) - spacing : 0
                readonly property int columns: st.columnsFor(width)
                readonly property real spacing: Theme.space14
                readonly property real cellWidth: (width - (columns - 1) * spacing) / columns
                readonly property real cellHeight: cellWidth / 0.74
                readonly property int rowCount: Math.ceil((st.cards.count + 1) / columns)
                // The viewport's top within the grid (the list's content has no offset).
                readonly property real viewportTop: list.contentY - y - content.y

                GridView {
                    id: view
                    objectName: "stationView"
                    // The cell holds the card and the spacing after it; a hair wider, so
                    // that rounding never costs the last column.
                    width: grid.width + grid.spacing + 0.5
                    height: Math.min(list.height, grid.height)
                    y: Math.max(0, Math.min(grid.viewportTop, grid.height - height))
                    cellWidth: grid.cellWidth + grid.spacing
                    cellHeight: grid.cellHeight + grid.spacing
                    cacheBuffer: 2 * cellHeight
                    interactive: false
                    keyNavigationEnabled: false
                    highlightFollowsCurrentItem: false
                    currentIndex: -1
                    model: st.cards
                    onYChanged: follow()
                    onOriginYChanged: follow()
                    onContentYChanged: follow()
                    function follow() {
                        if (contentY !== y + originY) contentY = y + originY
                    }
                    delegate: StationCard {
                        width: grid.cellWidth
                        height: grid.cellHeight
                        // Its artwork is painted while the card is in the list's viewport.
                        readonly property real gridTop: y - view.originY
                        artShown: gridTop + height > grid.viewportTop
                                  && gridTop < grid.viewportTop + list.height
                        onTapped: st.playStationById(stationId)
                        onHeartTapped: st.toggleFavourite(stationId)
                    }
                }
                ExtrasTile {
                    objectName: "extrasTile"
                    readonly property int cell: st.cards.count
                    x: (cell % grid.columns) * (grid.cellWidth + grid.spacing)
                    y: Math.floor(cell / grid.columns) * (grid.cellHeight + grid.spacing)
                    width: grid.cellWidth
                    height: grid.cellHeight
                    onTapped: screen.openExtras()
                }
            }

            ScheduleBlock {
                objectName: "scheduleBlock"
                width: parent.width
                currentShow: st.currentShow
                nextShow: st.nextShow
                reminders: reminders
                onWeekRequested: Routes.push(weekSchedule, {}, Routes.sheet)
            }

            HistoryBlock {
                objectName: "historyBlock"
                width: parent.width
                entries: st.history
                onCopyRequested: (shareText) => st.copyTrack(shareText)
            }
        }
    }

    // Keyboard focus moving through the list scrolls the focused item into view,
    // clear of the navigation bar that floats over the list's bottom.
    RevealFocus {
        flickable: list
        column: content
        bottomRoom: screen.bottomRoom
    }

    // The pull-to-refresh indicator.
    PullRefresh {
        anchors { horizontalCenter: parent.horizontalCenter; top: list.top; topMargin: Theme.space8 }
        flickable: list
        refreshing: st.refreshing
        onRefresh: st.pullRefresh()
    }
}
