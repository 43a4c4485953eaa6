import QtQuick
import Plovi
import Qt5Compat.GraphicalEffects

// The shadow of a rounded rectangle (cards, chips, fields), offset (0, 0); `target` is the
// rectangle. Left out under the software renderer, which cannot draw shader effects.
RectangularGlow {
    property Item target
    property real radius: 5
    property real cornerRadiusOfTarget: 10

    anchors.fill: target
    glowRadius: radius
    spread: 0
    cornerRadius: cornerRadiusOfTarget + radius
    visible: Theme.effectsAvailable(GraphicsInfo.api) && radius > 0 && color.a > 0
}
