import QtQuick
import Plovi
import QtQuick.Layouts

// The form for a custom category: a name, a symbol name typed by the user, and a colour
// with opacity (starting on the standard blue), chosen in the colour picker the "Color" row
// lays over the form. Save is enabled only while name and symbol are non-empty as typed,
// appends the category to the store and closes the sheet; Cancel closes it and keeps nothing.
FormSheet {
    id: root

    property string name
    property string icon
    property color color: Categories.standardBlue

    heading: qsTrId("new_category")
    // Not while the colour picker is open: its colour is not the form's until Done.
    canSave: name.length > 0 && icon.length > 0 && !isChoosingColor
    onAccepted: noteStore.addCategory(Categories.custom(name, icon, color))

    Component.onCompleted: nameSection.field.forceActiveFocus()

    // The colour picker is open: the form's own bar and sections are hidden under it.
    readonly property bool isChoosingColor: colorPicker.active
    covered: isChoosingColor

    function openColorPicker() {
        colorPicker.openedFromKeyboard = colorRow.visualFocus
        colorPicker.active = true
    }

    // Closes the picker; the keyboard goes back to the "Color" row, with its ring where the
    // keyboard was in use.
    function closeColorPicker() {
        const visibly = colorPicker.item !== null && colorPicker.item.keyboardInUse
        colorPicker.active = false
        colorRow.forceActiveFocus(visibly ? Qt.TabFocusReason : Qt.OtherFocusReason)
    }

    // The chosen colour as "#RRGGBB", for assistive technology.
    function colorHex() {
        const twoDigits = v => ("0" + Math.round(v * 255).toString(16)).slice(-2).toUpperCase()
        return "#" + twoDigits(color.r) + twoDigits(color.g) + twoDigits(color.b)
    }

    FormTextSection {
        id: nameSection
        header: qsTrId("category_name")
        value: root.name
        onEdited: text => root.name = text
    }

    FormTextSection {
        header: qsTrId("icon")
        value: root.icon
        onEdited: text => root.icon = text
    }

    FormSection {
        Layout.fillWidth: true
        header: qsTrId("color")
        PlainButton {
            id: colorRow
            Layout.fillWidth: true
            text: qsTrId("color")
            padding: 12
            leftPadding: Theme.padding
            rightPadding: Theme.padding
            onClicked: root.openColorPicker()
            // The chosen colour, read out after the name: hex value and opacity.
            Accessible.description: qsTrId("color_value").arg(root.colorHex()).arg(Math.round(root.color.a * 100))
            contentItem: RowLayout {
                spacing: Theme.spacing
                Text {
                    Layout.fillWidth: true
                    text: colorRow.text
                    textFormat: Text.PlainText
                    font.pixelSize: Theme.body
                    color: Theme.label
                    elide: Text.ElideRight
                }
                // The chosen colour over a checkerboard, so opacity shows.
                Canvas {
                    id: swatch
                    implicitWidth: 28
                    implicitHeight: 28
                    property color shown: root.color
                    onShownChanged: requestPaint()
                    Accessible.ignored: true
                    onPaint: {
                        const ctx = getContext("2d")
                        ctx.reset()
                        ctx.beginPath()
                        ctx.arc(width / 2, height / 2, width / 2 - 0.5, 0, 2 * Math.PI)
                        ctx.closePath()
                        ctx.save()
                        ctx.clip()
                        const cell = width / 4
                        for (let i = 0; i < 4; ++i) {
                            for (let j = 0; j < 4; ++j) {
                                ctx.fillStyle = (i + j) % 2 ? "#C8C8C8" : "#FFFFFF"
                                ctx.fillRect(i * cell, j * cell, cell, cell)
                            }
                        }
                        ctx.fillStyle = shown
                        ctx.fillRect(0, 0, width, height)
                        ctx.restore()
                        ctx.strokeStyle = Theme.separator
                        ctx.lineWidth = 1
                        ctx.stroke()
                    }
                }
            }
        }
    }

    // The colour picker is no section: it lies over the whole form, bar included, and exists
    // only while open (each opening starts from the form's colour).
    overlays: Loader {
        id: colorPicker
        property bool openedFromKeyboard: false
        anchors.fill: parent
        active: false
        sourceComponent: ColorPicker {
            initialColor: root.color
            keyboardInUse: colorPicker.openedFromKeyboard
            onChosen: value => {
                root.color = value
                root.closeColorPicker()
            }
            onCanceled: root.closeColorPicker()
        }
        onLoaded: item.start()
    }
}
