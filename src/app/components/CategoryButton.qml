import QtQuick
import Plovi

// One chip of a category row: a category's symbol and name, or, when `showsAll`, the
// home filter's "All" (blue while selected). Tapping it asks for its category (null for
// "All") to be chosen.
Chip {
    id: chip

    property var category
    property var selectedCategory
    property bool showsAll: false
    // The fill while not selected.
    property color restFill: Theme.withOpacity(Theme.gray, 0.2)

    signal picked(var category)

    readonly property color tint: showsAll ? Theme.blue : Theme.categoryColor(category)

    selected: Categories.equal(selectedCategory, showsAll ? null : category)
    text: showsAll ? qsTrId("all") : Theme.categoryName(category)
    symbol: !showsAll && category ? category.icon : ""
    symbolColor: tint
    // Text in the category's colour uses its readable variant; the "All" chip's white text
    // sits on a blue dark enough for it.
    fill: selected ? (showsAll ? Theme.plateForWhiteText(Theme.blue) : Theme.withOpacity(tint, 0.2)) : restFill
    textColor: selected ? (showsAll ? Theme.white : Theme.categoryTextColor(category)) : Theme.label
    glowColor: selected ? tint : "transparent"
    onChosen: picked(showsAll ? null : category)
}
