import QtQuick
import Plovi
import QtQuick.Layouts

// One section of a grouped form: a header above a rounded plate holding the rows.
// The header is either the form's default (small, gray, upper case) or the headline style.
ColumnLayout {
    id: section

    property string header
    property bool headlineHeader: false
    // Rows of the plate; a plate with `plain` set draws no plate (for the chip row).
    default property alias rows: plateColumn.data
    property bool plain: false

    spacing: 6

    Text {
        Layout.fillWidth: true
        Layout.leftMargin: section.headlineHeader ? 4 : Theme.padding
        text: section.headlineHeader ? section.header : section.header.toLocaleUpperCase()
        textFormat: Text.PlainText
        font.pixelSize: section.headlineHeader ? Theme.headline : Theme.footnote
        font.weight: section.headlineHeader ? Font.DemiBold : Font.Normal
        color: section.headlineHeader ? Theme.label : Theme.secondaryLabel
        wrapMode: Text.Wrap
        Accessible.role: Accessible.Heading
        Accessible.name: section.header
    }

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: plateColumn.implicitHeight
        radius: 10
        color: section.plain ? "transparent" : Theme.groupedCell

        ColumnLayout {
            id: plateColumn
            width: parent.width
            spacing: 0
        }
    }
}
