import QtQuick
import Qt5Compat.GraphicalEffects
import Plovi

// A shadow or glow around `source` (a sibling), offset (0, 0), drawn behind it when
// declared before it. Shader effects draw nothing under the software renderer, so there
// the effect is not even built and only the source shows.
Item {
    id: root

    property Item source
    property real radius: 5
    property color color: Theme.shadowColor
    readonly property bool effectsAvailable: Theme.effectsAvailable(GraphicsInfo.api)

    anchors.fill: source
    visible: effectsAvailable && radius > 0 && color.a > 0

    Loader {
        anchors.fill: parent
        active: root.visible
        sourceComponent: DropShadow {
            source: root.source
            horizontalOffset: 0
            verticalOffset: 0
            radius: root.radius
            samples: Math.min(64, Math.ceil(root.radius) * 2 + 1)
            color: root.color
            transparentBorder: true
            cached: true
        }
    }
}
