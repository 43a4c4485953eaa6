import QtQuick
import Plovi

// The focus ring around its parent: the label colour (black in light, white in dark) around
// a band of the background colour, so it stands out on any fill, blue chips included, and on
// any backdrop. Shown while the parent has the keyboard (`focused`) and the user is on the
// keyboard (InputMode): never after a click.
Rectangle {
    id: ring

    // Whether the item it surrounds has the keyboard.
    property bool focused: false
    // Drawn just inside the parent's edge, for items as wide as a clipping view (list
    // cards), where a ring outside would be cut off at the sides; else just outside, where
    // a neighbour's glow cannot hide it.
    property bool inside: false
    // The corner radius of what it surrounds.
    property real cornerRadius: 10

    objectName: "focusRing"
    z: 100
    anchors.fill: parent
    anchors.margins: inside ? 1 : -5
    radius: cornerRadius + (inside ? -1 : 5)
    color: "transparent"
    border.color: Theme.label
    border.width: Theme.focusRingWidth
    visible: focused && InputMode.keyboard

    Rectangle {
        anchors.fill: parent
        anchors.margins: parent.border.width
        radius: Math.max(0, parent.radius - parent.border.width)
        color: "transparent"
        border.color: Theme.systemBackground
        border.width: 2
    }
}
