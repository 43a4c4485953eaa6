import QtQuick
import Plovi
import QtQuick.Controls.Basic

// A single-line text field in the plain style: no frame, the placeholder in the
// placeholder colour. Assistive technology names it by its visible label (`label`, the
// header shown above it) and reads the placeholder as its description; a field without a
// label is named by its placeholder. (Qt 6.4 offers no labelled-by relation from QML.)
TextField {
    id: field

    property string label

    font.pixelSize: Theme.body
    color: Theme.label
    placeholderTextColor: Theme.placeholderText
    selectionColor: Theme.withOpacity(Theme.blue, 0.35)
    selectedTextColor: Theme.label
    selectByMouse: true
    padding: 0
    topPadding: 0
    bottomPadding: 0
    background: null
    Accessible.name: label.length > 0 ? label : placeholderText
    Accessible.description: label.length > 0 && placeholderText !== label ? placeholderText : ""
}
