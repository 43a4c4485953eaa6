import QtQuick
import Plovi
import QtQuick.Controls.Basic

// The base of every button here: takes Tab focus, activates with Space (the control's
// own), Enter, Return and the accessible press action, names itself to assistive
// technology by its text, and draws a focus ring while focused from the keyboard.
AbstractButton {
    id: control

    property real focusRadius: 10
    // Draws the focus ring just inside the edge, for controls as wide as a clipping view
    // (list cards), where a ring outside would be cut off at the sides.
    property bool focusRingInside: false
    // No Accessible.role here: Qt 6.4 takes a control's role from its type alone (Button, or
    // CheckBox while checkable) and ignores one given in QML.
    Accessible.name: text
    // Qt 6.4 reports a disabled Qt Quick control as enabled to assistive technology and has
    // no way to set that state from QML: say it in the description instead.
    Accessible.description: enabled ? "" : qsTrId("unavailable")

    Keys.onReturnPressed: event => { if (control.enabled) control.clicked() }
    Keys.onEnterPressed: event => { if (control.enabled) control.clicked() }
    // A screen reader's, voice control's or switch access's "Press" does what a click does.
    Accessible.onPressAction: if (control.enabled) control.clicked()

    // The focus ring: the label colour (black in light, white in dark) around a band of the
    // background colour, so it stands out on any fill, blue chips included, and on any
    // backdrop. It sits outside the control, where a neighbour's glow cannot hide it.
    Rectangle {
        objectName: "focusRing"
        z: 100
        anchors.fill: parent
        anchors.margins: control.focusRingInside ? 1 : -5
        radius: control.focusRadius + (control.focusRingInside ? -1 : 5)
        color: "transparent"
        border.color: Theme.label
        border.width: Theme.focusRingWidth
        visible: control.visualFocus
        Rectangle {
            anchors.fill: parent
            anchors.margins: parent.border.width
            radius: Math.max(0, parent.radius - parent.border.width)
            color: "transparent"
            border.color: Theme.systemBackground
            border.width: 2
        }
    }
}
