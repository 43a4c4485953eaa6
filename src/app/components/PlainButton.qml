import QtQuick
import Plovi
import QtQuick.Controls.Basic

// The base of every button here: takes Tab focus, activates with Space (the control's
// own), Enter, Return and the accessible press action, names itself to assistive
// technology by its text, and draws a focus ring while it has the keyboard and the user is
// on the keyboard.
AbstractButton {
    id: control

    property real focusRadius: 10
    // Draws the focus ring just inside the edge, for controls as wide as a clipping view
    // (list cards), where a ring outside would be cut off at the sides.
    property bool focusRingInside: false
    // False keeps the ring hidden while the control has the keyboard (the splash's control
    // until the title it surrounds is shown).
    property bool showsFocusRing: true
    // No Accessible.role here: Qt 6.4 takes a control's role from its type alone (Button, or
    // CheckBox while checkable) and ignores one given in QML; AccessibleState.role sets one.
    // A disabled button is reported disabled (AccessibleItem).
    Accessible.name: text

    Keys.onReturnPressed: event => { if (control.enabled) control.clicked() }
    Keys.onEnterPressed: event => { if (control.enabled) control.clicked() }
    // A screen reader's, voice control's or switch access's "Press" does what a click does.
    Accessible.onPressAction: if (control.enabled) control.clicked()

    FocusRing {
        focused: control.activeFocus && control.showsFocusRing
        inside: control.focusRingInside
        cornerRadius: control.focusRadius
    }
}
