import QtQuick
import Qt5Compat.GraphicalEffects

// The blurred copy of the content behind the navigation bar (Gaussian, sigma 18).
// Loaded only where the renderer runs shaders; the software renderer shows the tint alone.
Item {
    id: frosted
    property Item source
    property rect sourceRect

    ShaderEffectSource {
        id: copy
        objectName: "blurCopy"
        anchors.fill: parent
        sourceItem: frosted.source
        sourceRect: frosted.sourceRect
        live: true
        hideSource: false
        visible: false
    }
    GaussianBlur {
        anchors.fill: parent
        source: copy
        deviation: 18
        radius: 36
        samples: 73
    }
}
