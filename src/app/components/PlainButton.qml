import QtQuick
import Plovi
import QtQuick.Controls.Basic

// The base of every button here: takes Tab focus, activates with Space (the control's
// own), Enter, Return and the accessible press action, names itself to assistive
// technology by its text, and draws a focus ring while focused from the keyboard.
AbstractButton {
    id: control

    property real focusRadius: 10

    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    Accessible.role: Accessible.Button
    Accessible.name: text

    Keys.onReturnPressed: event => { if (control.enabled) control.clicked() }
    Keys.onEnterPressed: event => { if (control.enabled) control.clicked() }
    // A screen reader's, voice control's or switch access's "Press" does what a click does.
    Accessible.onPressAction: if (control.enabled) control.clicked()

    Rectangle {
        z: 100
        anchors.fill: parent
        anchors.margins: -3
        radius: control.focusRadius + 3
        color: "transparent"
        border.color: Theme.blue
        border.width: 2
        visible: control.visualFocus
    }
}
