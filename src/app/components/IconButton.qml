import QtQuick
import Plovi

// A button showing one symbol and no background; `accessibleName` says what it does.
PlainButton {
    id: control

    property alias symbol: icon.name
    property alias color: icon.color
    property alias size: icon.size
    property alias glowRadius: icon.glowRadius
    property alias glowColor: icon.glowColor
    property string accessibleName

    padding: 0
    focusRadius: width / 2
    Accessible.name: accessibleName
    contentItem: Item {
        implicitWidth: icon.implicitWidth
        implicitHeight: icon.implicitHeight
        SymbolIcon {
            id: icon
            anchors.centerIn: parent
            opacity: control.pressed ? 0.5 : 1
        }
    }
}
