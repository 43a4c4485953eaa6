import QtQuick
import Plovi
import QtQuick.Controls.Basic

// A single-line text field in the plain style: no frame, the placeholder in the
// placeholder colour, named for assistive technology by its placeholder.
TextField {
    id: field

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
    Accessible.name: placeholderText
}
