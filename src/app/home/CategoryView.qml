import QtQuick
import Plovi

// The category chooser: a sideways-scrolling row of chips (no scroll indicator), one per
// category in order. `picked` tells the form which category was tapped; a chip never
// un-chooses. The row clips sideways only: the selected chip's glow keeps room above and below.
Flickable {
    id: root

    property var categories: []
    property var selectedCategory
    // Room kept for glows above and below the chips.
    readonly property int glowRoom: 10

    signal picked(var category)

    implicitHeight: row.height + 2 * glowRoom
    contentWidth: row.width + 2 * Theme.padding
    contentHeight: height
    flickableDirection: Flickable.HorizontalFlick
    boundsBehavior: Flickable.StopAtBounds
    clip: true

    Row {
        id: row
        x: Theme.padding
        y: root.glowRoom
        spacing: 10

        Repeater {
            model: root.categories
            delegate: CategoryButton {
                required property var modelData
                category: modelData
                selectedCategory: root.selectedCategory
                onPicked: c => root.picked(c)
                onActiveFocusChanged: if (activeFocus) root.ensureVisible(this)
            }
        }
    }

    function ensureVisible(item) {
        const left = item.x + row.x - Theme.padding
        const right = item.x + row.x + item.width + Theme.padding - width
        if (contentX > left)
            contentX = Math.max(0, left)
        else if (contentX < right)
            contentX = Math.min(contentWidth - width, right)
    }
}
