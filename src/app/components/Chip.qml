import QtQuick
import Qt5Compat.GraphicalEffects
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

    // The glow of the chip as drawn (plate and label), where the renderer can draw effects.
    layer.enabled: glowColor.a > 0 && GraphicsInfo.api !== GraphicsInfo.Software
                   && GraphicsInfo.api !== GraphicsInfo.Unknown
    layer.effect: DropShadow {
        horizontalOffset: 0
        verticalOffset: 0
        radius: 10
        samples: 21
        color: control.glowColor
        transparentBorder: true
    }

    background: Rectangle {
        radius: 10
        color: control.fill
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
