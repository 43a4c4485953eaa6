import QtQuick
import Plovi
import QtQuick.Layouts

// A navigation bar: leading and trailing items, and a title, either large below the items
// (the home screen) or centred between them (sheets).
Item {
    id: root

    property string title
    property bool largeTitle: false
    property alias leadingItems: leadingRow.data
    property alias trailingItems: trailingRow.data

    // The bar holds a line of headline text and the buttons beside it: it grows with the text.
    readonly property real barHeight: Math.max(44, Theme.scaled(44))

    implicitHeight: barHeight + (largeTitle && title.length > 0 ? largeTitleText.implicitHeight + 8 : 0)

    Item {
        id: bar
        width: parent.width
        height: root.barHeight

        Row {
            id: leadingRow
            anchors.left: parent.left
            anchors.leftMargin: Theme.spacing
            anchors.verticalCenter: parent.verticalCenter
            spacing: Theme.spacing
        }

        Text {
            id: inlineTitle
            visible: !root.largeTitle
            anchors.centerIn: parent
            width: Math.max(0, parent.width - 2 * Math.max(leadingRow.width, trailingRow.width) - 4 * Theme.spacing)
            horizontalAlignment: Text.AlignHCenter
            text: root.title
            textFormat: Text.PlainText
            font.pixelSize: Theme.headline
            font.weight: Font.DemiBold
            color: Theme.label
            elide: Text.ElideRight
            Accessible.role: Accessible.Heading
            Accessible.name: text
            // A bar without a title (the detail screen) has no heading to read.
            Accessible.ignored: text.length === 0
        }

        Row {
            id: trailingRow
            anchors.right: parent.right
            anchors.rightMargin: Theme.spacing
            anchors.verticalCenter: parent.verticalCenter
            spacing: Theme.spacing
        }
    }

    Text {
        id: largeTitleText
        visible: root.largeTitle
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: Theme.padding
        anchors.rightMargin: Theme.padding
        text: root.title
        textFormat: Text.PlainText
        font.pixelSize: Theme.largeTitle
        font.weight: Font.Bold
        // A long title (a long word in some languages, or any title at a large text size)
        // shrinks to fit before it is cut, down to the normal size of a title 2.
        fontSizeMode: Text.HorizontalFit
        minimumPixelSize: Math.min(Theme.title2, 22)
        color: Theme.label
        elide: Text.ElideRight
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
}
