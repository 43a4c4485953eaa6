import QtQuick
import Plovi

// A sideways-scrolling row of category chips (no scroll indicator), one per category in
// order, after an "All" chip when `offersAll` (the home filter; "All" stands for no
// category). `picked` tells the owner which category was tapped (null for "All"); a chip
// never un-chooses. The row may clip sideways only: the selected chip's glow keeps
// `glowRoom` above and below.
//
// Only the chips on screen and within `chipMargin` either side exist at a time (a list view
// over the categories), so ten thousand categories cost what a few dozen do; a row of a few
// dozen is made whole, at once, as a row of every chip was. The selected chip is the view's
// current item, which the view always keeps, so the row's one Tab stop is there however far
// the row was scrolled. Left and Right move the keyboard to the neighbouring chip, Home and
// End to the first and the last, making and scrolling to the chip as needed.
ListView {
    id: root

    property var categories: []
    property var selectedCategory
    // An "All" chip first (selected while no category is).
    property bool offersAll: false
    // The fill of a chip that is not selected.
    property color restFill: Theme.withOpacity(Theme.gray, 0.2)
    // Room kept for glows above and below the chips.
    property int glowRoom: 10
    // The tallest chip made so far; the row is as tall as its chips.
    property real chipHeight: 0
    // How far past each edge chips are made (and placed exactly) along with those on screen.
    readonly property real chipMargin: 1000

    readonly property int leadingCount: offersAll ? 1 : 0
    // Where the selected chip stands in the row, or -1.
    readonly property int selectedIndex: {
        if (selectedCategory === null || selectedCategory === undefined)
            return offersAll ? 0 : -1
        const list = categories
        for (let i = 0; i < list.length; ++i) {
            if (Categories.equal(list[i], selectedCategory))
                return i + leadingCount
        }
        return -1
    }

    signal picked(var category)

    orientation: ListView.Horizontal
    spacing: 10
    implicitHeight: chipHeight + 2 * glowRoom
    boundsBehavior: Flickable.StopAtBounds
    clip: true
    // Arrows, Home and End are the chips' own (below); the view's would move the current
    // item, which stays on the selected chip.
    keyNavigationEnabled: false
    highlightFollowsCurrentItem: false
    displayMarginBeginning: chipMargin
    displayMarginEnd: chipMargin
    model: (categories ? categories.length : 0) + leadingCount

    // The current item follows the selection (a changed model resets it to the first chip).
    function keepSelectedCurrent() {
        if (currentIndex !== selectedIndex)
            currentIndex = selectedIndex
    }
    onSelectedIndexChanged: keepSelectedCurrent()
    onCountChanged: Qt.callLater(keepSelectedCurrent)
    Component.onCompleted: keepSelectedCurrent()

    // Scrolls the least that shows `item` whole, with Theme.padding of room beside it. A
    // chip far from the chips on screen has only an estimated place until the view has made
    // its neighbours: the view first puts it in view by its index, which makes them.
    function ensureVisible(item) {
        let x = item.mapToItem(contentItem, 0, 0).x
        if (x < contentX || x + item.width > contentX + width) {
            positionViewAtIndex(item.rowIndex, ListView.Contain)
            x = item.mapToItem(contentItem, 0, 0).x
        }
        const left = x - Theme.padding
        const right = x + item.width + Theme.padding - width
        if (contentX > left)
            contentX = Math.max(originX, left)
        else if (contentX < right)
            contentX = Math.min(originX + contentWidth - width, right)
    }

    // Puts the keyboard on the chip at `index`, made and scrolled into view; false when
    // there is no such chip.
    function focusChip(index) {
        if (index < 0 || index >= count)
            return false
        if (!itemAtIndex(index))
            positionViewAtIndex(index, ListView.Contain)
        const slot = itemAtIndex(index)
        if (!slot)
            return false
        const chip = slot.chip
        chip.forceActiveFocus(Qt.TabFocusReason)
        ensureVisible(chip)
        return true
    }

    // A chip, with Theme.padding of room before the first and after the last. A focus scope
    // around its chip: the view gives the focus to its current item (the selected chip's)
    // whenever the selection changes, and it must land on the chip, not beside it.
    delegate: FocusScope {
        id: slot
        required property int index
        readonly property Item chip: chip
        readonly property bool isFirst: index === 0
        readonly property bool isLast: index === root.count - 1

        width: chip.width + (isFirst ? Theme.padding : 0) + (isLast ? Theme.padding : 0)
        height: chip.height + 2 * root.glowRoom

        CategoryButton {
            id: chip
            focus: true
            x: slot.isFirst ? Theme.padding : 0
            y: root.glowRoom
            chipRow: root
            rowIndex: slot.index
            showsAll: slot.index < root.leadingCount
            category: showsAll ? null : root.categories[slot.index - root.leadingCount]
            selectedCategory: root.selectedCategory
            restFill: root.restFill
            onPicked: c => root.picked(c)
            onActiveFocusChanged: if (activeFocus) root.ensureVisible(this)
            onImplicitHeightChanged: root.chipHeight = Math.max(root.chipHeight, implicitHeight)
            Component.onCompleted: root.chipHeight = Math.max(root.chipHeight, implicitHeight)
            // Its ring is drawn beside it (below): inside the chip it would be part of the
            // picture its glow is drawn from, cut to the chip's own size.
            showsFocusRing: false
        }

        FocusRing {
            anchors.fill: chip
            focused: chip.activeFocus
            cornerRadius: chip.focusRadius
        }
    }
}
