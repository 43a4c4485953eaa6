import QtQuick
import Plovi
import QtQuick.Layouts

// A category chip: optional symbol and a name, 10 points of padding, a rounded plate and
// a glow while selected. The home filter row and the category chooser differ only in
// their fills and colours.
PlainButton {
    id: control

    property string symbol
    property color symbolColor: Theme.label
    property bool selected: false
    property color fill: Theme.systemGray5
    property color textColor: Theme.label
    property color glowColor: "transparent"

    padding: 10
    focusRadius: 10
    Accessible.checkable: true
    Accessible.checked: selected

    background: Item {
        SoftShadow {
            target: plate
            radius: 10
            cornerRadiusOfTarget: 10
            color: control.glowColor
        }
        Rectangle {
            id: plate
            anchors.fill: parent
            radius: 10
            color: control.fill
        }
    }

    contentItem: RowLayout {
        spacing: Theme.spacing
        SymbolIcon {
            visible: control.symbol.length > 0
            name: control.symbol
            color: control.symbolColor
            glowRadius: 5
            size: Math.round(label.font.pixelSize * 1.2)
        }
        Text {
            id: label
            text: control.text
            textFormat: Text.PlainText
            font.pixelSize: Theme.subheadline
            color: control.textColor
        }
    }
}
