import QtQuick
import Plovi
import Qt5Compat.GraphicalEffects

// A shadow or glow around `source`, offset (0, 0), drawn behind it. Shader effects draw
// nothing under the software renderer, so there it is left out and only the source shows.
DropShadow {
    readonly property bool effectsAvailable: GraphicsInfo.api !== GraphicsInfo.Software
                                             && GraphicsInfo.api !== GraphicsInfo.Unknown

    anchors.fill: source
    horizontalOffset: 0
    verticalOffset: 0
    samples: Math.min(64, Math.ceil(radius) * 2 + 1)
    transparentBorder: true
    cached: true
    visible: effectsAvailable && radius > 0 && color.a > 0
}
