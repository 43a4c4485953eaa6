import QtQuick
import Plovi
import QtQuick.Layouts

// A form section holding one single-line text field. The header names the field: it is
// the placeholder and what assistive technology calls the field. `value` is what the form
// holds; `edited` tells the form the user changed it.
FormSection {
    id: section

    property string value
    // Where Tab goes from the field, when not the next item in the focus chain.
    property Item tabTarget: null
    readonly property alias field: field

    signal edited(string text)

    Layout.fillWidth: true

    FormTextField {
        id: field
        Layout.fillWidth: true
        Layout.margins: 12
        Layout.leftMargin: Theme.padding
        Layout.rightMargin: Theme.padding
        placeholderText: section.header
        label: section.header
        text: section.value
        onTextEdited: section.edited(text)
        KeyNavigation.tab: section.tabTarget
    }
}
