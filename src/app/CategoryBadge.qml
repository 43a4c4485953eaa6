import QtQuick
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

    SoftShadow {
        target: plate
        radius: 5
        cornerRadiusOfTarget: 5
        color: root.tint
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
        color: root.tint
    }
}
