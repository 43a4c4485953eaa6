import QtQuick
import Plovi

// A symbol drawn with the bundled Material Icons font. Names ending in ".circle.fill" whose
// glyph has no disc of its own are drawn as a white glyph on a disc of `color`, and names
// ending in ".circle" as a glyph inside a ring.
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
    readonly property bool ring: Symbols.drawsRing(name)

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

        Rectangle {
            anchors.centerIn: parent
            width: root.size - 2
            height: width
            radius: width / 2
            color: "transparent"
            border.color: root.color
            border.width: Math.max(1.5, root.size / 14)
            visible: root.ring
        }

        Text {
            anchors.centerIn: parent
            text: root.glyph
            textFormat: Text.PlainText
            font.family: Theme.iconFontFamily
            font.pixelSize: root.disc || root.ring ? Math.round(root.size * 0.62) : root.size
            color: root.disc ? "white" : root.color
        }
    }
}
