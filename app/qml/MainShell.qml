import QtQuick
import QtQuick.Layouts
import OlvaniFM

// The home screen: three tabs kept alive in a stack, the mini player above the
// floating navigation bar on the tabs other than the radio tab, and the toast.
Item {
    id: shell
    objectName: "mainShell"
    readonly property alias shellState: st
    readonly property alias radioTab: radio
    // The system's bottom inset (none on the desktop).
    property real bottomInset: 0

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
                service: st.service
                bottomInset: 86 + shell.bottomInset
                onOpenExtras: st.tab = 2
            }
            EmptyTab {
                objectName: "requestsTab"
                title: "Requests"
            }
            EmptyTab {
                objectName: "weatherTab"
                title: "Wetter"
            }
        }
    }

    // The mini player on the requests and weather tabs.
    Loader {
        id: shellBar
        objectName: "shellMiniPlayer"
        active: st.tab !== 0
        anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 86 + shell.bottomInset + 8 }
        width: Math.min(parent.width - 24, 1200)
        sourceComponent: MiniPlayerBar {
            service: st.service
        }
    }

    GlassNavBar {
        id: nav
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        bottomInset: shell.bottomInset
        currentIndex: st.tab
        blurSource: content
        onItemTapped: (index) => st.onNavTap(index)
        items: [
            NavItemData { icon: "radio"; label: "Radio" },
            NavItemData { icon: "queue_music"; label: "Requests" },
            NavItemData { icon: "thermostat"; label: "Wetter" }
        ]
    }

    ToastHost {
        anchors { horizontalCenter: parent.horizontalCenter; bottom: nav.top; bottomMargin: st.tab === 0 ? 12 : 96 }
        maxWidth: Math.min(560, shell.width - 32)
    }

    // Desktop keys.
    Shortcut {
        sequence: "Space"
        context: Qt.WindowShortcut
        onActivated: (st.tab === 0 || !shellBar.item ? radio.miniPlayer : shellBar.item).barState.togglePlay()
    }
    Shortcut {
        sequence: "Ctrl+R"
        context: Qt.WindowShortcut
        onActivated: radio.screenState.refresh()
    }
    Shortcut { sequence: "Ctrl+1"; context: Qt.WindowShortcut; onActivated: st.onNavTap(0) }
    Shortcut { sequence: "Ctrl+2"; context: Qt.WindowShortcut; onActivated: st.onNavTap(1) }
    Shortcut { sequence: "Ctrl+3"; context: Qt.WindowShortcut; onActivated: st.onNavTap(2) }
}
