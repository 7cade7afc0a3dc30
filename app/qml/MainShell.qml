import QtQuick
import QtQuick.Layouts
import de.olvani.OlvaniFM

// The home screen: three tabs kept alive in a stack, the mini player above the
// floating navigation bar on the tabs other than the radio tab.
FocusScope {
    id: shell
    objectName: "mainShell"
    readonly property alias shellState: st
    readonly property alias radioTab: radio
    readonly property alias shellBar: shellBar

    focus: true

    MainShellState {
        id: st
    }

    Item {
        id: content
        anchors.fill: parent

        StackLayout {
            id: tabs
            objectName: "tabs"
            anchors.fill: parent
            currentIndex: st.tab

            PlayerScreen {
                id: radio
                onOpenExtras: st.tab = 2
            }
            SongRequestScreen {
                objectName: "requestsTab"
                bottomRoom: Theme.navBarRoom + shellBar.height + 16
            }
            WeatherMapScreen {
                objectName: "weatherTab"
                bottomRoom: Theme.navBarRoom + shellBar.height + 16
            }
        }
    }

    // The mini player on the requests and weather tabs; created once with the shell.
    MiniPlayerBar {
        id: shellBar
        objectName: "shellMiniPlayer"
        visible: st.tab !== 0
        anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: Theme.navBarRoom + Theme.space8 }
        width: Math.min(parent.width - 24, Theme.contentMaxWidth)
    }

    GlassNavBar {
        id: nav
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        currentIndex: st.tab
        blurSource: content
        onItemTapped: (index) => st.onNavTap(index)
        items: [
            NavItemData { icon: "radio"; label: "Radio" },
            NavItemData { icon: "queue_music"; label: "Requests" },
            NavItemData { icon: "thermostat"; label: "Wetter" }
        ]
    }

    // Where the window's snack bar sits over the shell: above the navigation bar, and on
    // the other tabs above their mini player too.
    readonly property real toastRoom: nav.height + (st.tab === 0 ? 12 : 96)

    // Play/pause through the visible mini player: the window's Space that no
    // focused control takes.
    function togglePlay() {
        (st.tab === 0 ? radio.miniPlayer : shellBar).barState.togglePlay()
    }

    Shortcut {
        sequence: "Ctrl+R"
        context: Qt.WindowShortcut
        onActivated: radio.screenState.refresh()
    }
    Shortcut { sequence: "Ctrl+1"; context: Qt.WindowShortcut; onActivated: st.onNavTap(0) }
    Shortcut { sequence: "Ctrl+2"; context: Qt.WindowShortcut; onActivated: st.onNavTap(1) }
    Shortcut { sequence: "Ctrl+3"; context: Qt.WindowShortcut; onActivated: st.onNavTap(2) }
    Shortcut { sequence: "Ctrl+Right"; context: Qt.WindowShortcut; onActivated: RadioSession.next() }
    Shortcut { sequence: "Ctrl+Left"; context: Qt.WindowShortcut; onActivated: RadioSession.previous() }
    // The sleep timer's menu, over the visible mini player.
    Shortcut {
        sequence: "Ctrl+T"
        context: Qt.WindowShortcut
        onActivated: (st.tab === 0 ? radio.miniPlayer : shellBar).openSleepTimer()
    }
}
