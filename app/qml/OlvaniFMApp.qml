import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import de.olvani.OlvaniFM

ApplicationWindow {
    id: app
    title: "Olvani FM"
    width: 1280
    height: 800
    minimumWidth: 360
    minimumHeight: 480
    visible: true
    color: Theme.window

    Material.theme: Material.Dark
    Material.primary: Theme.accent
    Material.accent: Theme.accent
    Material.background: Theme.background
    Material.foreground: Theme.text

    OlvaniFMAppState {
        id: rootState
    }

    // The size above on a first start, fitted to the screen; later the last one.
    WindowPlacement {
        window: app
    }

    // A click leaves no keyboard focus on a control the user is not looking at.
    PointerFocus {
        window: app
    }

    RouteHost {
        id: routeHost
        anchors.fill: parent
        focus: true
        Component.onCompleted: Routes.host = routeHost
        // Space plays and pauses, over the home screen and every route, unless the
        // focused control takes it (a text field, a button reached with Tab).
        Keys.onSpacePressed: (event) => { if (!event.isAutoRepeat) shell.togglePlay() }

        MainShell {
            id: shell
            anchors.fill: parent
            focus: true
        }
    }

    // Snack bars over whatever lies on top: the home screen, a sheet or a page.
    ToastHost {
        anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom }
        anchors.bottomMargin: routeHost.depth > 0 ? Theme.space24 : shell.toastRoom
        maxWidth: Math.min(560, app.width - 32)
    }

    NotificationRecoveryDialog {
        appState: rootState
    }
}
