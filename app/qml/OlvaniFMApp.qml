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

    RouteHost {
        id: routeHost
        anchors.fill: parent
        focus: true
        Component.onCompleted: Routes.host = routeHost

        MainShell {
            anchors.fill: parent
            focus: true
        }
    }

    NotificationRecoveryDialog {
        appState: rootState
    }
}
