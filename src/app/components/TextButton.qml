import QtQuick
import Plovi

// A plain text button of a navigation bar: blue text (red for an action that destroys),
// gray while disabled.
PlainButton {
    id: control

    property bool emphasized: false
    property bool destructive: false

    padding: 8
    focusRadius: 6
    contentItem: Text {
        text: control.text
        textFormat: Text.PlainText
        font.pixelSize: Theme.body
        font.weight: control.emphasized ? Font.DemiBold : Font.Normal
        color: control.enabled ? (control.destructive ? Theme.redText : Theme.blueText) : Theme.placeholderText
        opacity: control.pressed ? 0.5 : 1
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
}
