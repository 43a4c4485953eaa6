import QtQuick
import Plovi

// A symbol drawn with the bundled Material Icons font. Names ending in ".circle.fill" whose
// glyph has no disc of its own are drawn as a white glyph on a disc of `color`.
// `glowRadius` above 0 adds a glow of `glowColor` where the renderer can draw one.
Item {
    id: root

    property string name
    property color color: Theme.label
    property real size: Theme.iconSize
    property real glowRadius: 0
    property color glowColor: color

    readonly property string glyph: Symbols.materialName(name)
    readonly property bool disc: Symbols.drawsDisc(name)

    implicitWidth: size
    implicitHeight: size
    Accessible.ignored: true

    GlowShadow {
        source: shape
        radius: root.glowRadius
        color: root.glowColor
        visible: root.glowRadius > 0 && effectsAvailable
    }

    Item {
        id: shape
        anchors.fill: parent

        Rectangle {
            anchors.centerIn: parent
            width: root.size
            height: width
            radius: width / 2
            color: root.color
            visible: root.disc
        }

        Text {
            anchors.centerIn: parent
            text: root.glyph
            textFormat: Text.PlainText
            font.family: Theme.iconFontFamily
            font.pixelSize: root.disc ? Math.round(root.size * 0.62) : root.size
            color: root.disc ? "white" : root.color
        }
    }
}
