import QtQuick
import Qt5Compat.GraphicalEffects
import Plovi

// A category's name on a tinted rounded plate, the same on the card and the detail screen.
Item {
    id: root

    property var category

    readonly property color tint: Theme.categoryColor(category)

    implicitWidth: label.implicitWidth + 10
    implicitHeight: label.implicitHeight + 10
    Accessible.role: Accessible.StaticText
    Accessible.name: label.text

    // The glow comes from the badge as drawn (a faint plate, a strong text), as a shadow
    // of the clipped badge does; only where the renderer can draw effects.
    layer.enabled: Theme.effectsAvailable(GraphicsInfo.api)
    layer.effect: DropShadow {
        horizontalOffset: 0
        verticalOffset: 0
        radius: 5
        samples: 11
        color: root.tint
        transparentBorder: true
    }

    Rectangle {
        id: plate
        anchors.fill: parent
        radius: 5
        color: Theme.withOpacity(root.tint, 0.2)
    }

    Text {
        id: label
        anchors.centerIn: parent
        text: Theme.categoryName(root.category)
        textFormat: Text.PlainText
        font.pixelSize: Theme.caption
        color: Theme.categoryTextColor(root.category)
    }
}
