import QtQuick
import Plovi

// One chip of the category chooser. Tapping it asks for its category to be chosen.
Chip {
    id: chip

    property var category
    property var selectedCategory

    signal picked(var category)

    readonly property color tint: Theme.categoryColor(category)

    selected: Categories.equal(selectedCategory, category)
    text: Theme.categoryName(category)
    symbol: category ? category.icon : ""
    symbolColor: tint
    fill: selected ? Theme.withOpacity(tint, 0.2) : Theme.withOpacity(Theme.gray, 0.2)
    textColor: selected ? tint : Theme.label
    glowColor: selected ? tint : "transparent"
    onChosen: picked(category)
}
