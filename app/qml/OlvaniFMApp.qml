import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import OlvaniFM

ApplicationWindow {
    id: app
    title: "Olvani FM"
    width: 1280
    height: 800
    minimumWidth: 360
    minimumHeight: 480
    visible: true
    color: "#0F0F23"

    Material.theme: Material.Dark
    Material.primary: "#6C63FF"
    Material.accent: "#6C63FF"
    Material.background: "#121212"
    Material.foreground: "white"

    OlvaniFMAppState {
        id: appState
    }

    MainShell {
        anchors.fill: parent
    }
}
