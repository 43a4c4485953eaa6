import QtQuick
import Plovi
import QtQuick.Layouts

// The colour chooser of the add-category form, laid over the whole form: a preview, a grid
// of named standard colours, hue, saturation, brightness and opacity sliders, and a hex
// field. It works on its own copy of the colour: Done (or Return) hands it back through
// `chosen`, Cancel (or Escape) through `canceled`, and then the form closes it.
//
// Keyboard: the grid is one Tab stop whose arrow keys move between the colours and choose
// them (Home and End go to the first and last); Tab and Shift+Tab go round the bar's
// buttons, the grid, the sliders and the hex field without leaving the picker. The hex field
// takes "#RRGGBB" (opaque) or "#RRGGBBAA" (with opacity), "#" optional, either case; any
// other text leaves the colour as it was and, once the user is done typing (Return, Tab),
// says what it expects.
FocusScope {
    id: picker

    // The colour the picker opens with.
    property color initialColor: Categories.standardBlue
    // Focus rings show while the user works with the keyboard; the form passes whether the
    // picker was opened from it, and the pointer or the keyboard change it from then on.
    property bool keyboardInUse: false

    // The colour being chosen.
    property color color: Categories.standardBlue
    // Hue, saturation and brightness (0 to 1) as the sliders hold them. They are kept apart
    // from `color` because a gray has no hue and black has neither hue nor saturation: the
    // sliders keep theirs when the colour passes through one.
    property real hue: 0
    property real saturation: 0
    property real brightness: 0

    // The hex field's text is not a colour, and the user is done typing it.
    readonly property bool hexInvalid: hexInvalidText && hexChecked
    property bool hexInvalidText: false
    property bool hexChecked: false

    // True while the controls are being set from `color`: their changes are not the user's.
    property bool syncing: false

    signal chosen(color value)
    signal canceled()

    // The standard colours: the system's blue, green, orange, red and gray and seven more,
    // each with the id of its name in the string tables.
    readonly property var swatches: [
        { name: "color_name_blue", value: Categories.standardBlue },
        { name: "color_name_green", value: Qt.color("#34C759") },
        { name: "color_name_orange", value: Qt.color("#FF9500") },
        { name: "color_name_red", value: Qt.color("#FF3B30") },
        { name: "color_name_yellow", value: Qt.color("#FFCC00") },
        { name: "color_name_pink", value: Qt.color("#FF2D55") },
        { name: "color_name_purple", value: Qt.color("#AF52DE") },
        { name: "color_name_indigo", value: Qt.color("#5856D6") },
        { name: "color_name_teal", value: Qt.color("#30B0C7") },
        { name: "color_name_brown", value: Qt.color("#A2845E") },
        { name: "color_name_gray", value: Qt.color("#8E8E93") },
        { name: "color_name_black", value: Qt.color("#000000") },
    ]
    readonly property int swatchColumns: 6

    // The swatch the grid's Tab stop lands on: the chosen colour's, else the first.
    readonly property int entryIndex: {
        for (let i = 0; i < swatches.length; ++i) {
            if (sameColour(swatches[i].value, color))
                return i
        }
        return 0
    }
    readonly property Item entrySwatch: swatchRepeater.count > entryIndex ? swatchRepeater.itemAt(entryIndex) : null

    // Two colours are the same when their red, green and blue bytes are; opacity aside.
    function sameColour(a, b) {
        const toByte = v => Math.round(v * 255)
        return toByte(a.r) === toByte(b.r) && toByte(a.g) === toByte(b.g) && toByte(a.b) === toByte(b.b)
    }

    // "#RRGGBB", with "AA" added while the colour is not fully opaque.
    function hexOf(c) {
        const twoDigits = v => ("0" + Math.round(v * 255).toString(16)).slice(-2).toUpperCase()
        const alpha = Math.round(c.a * 255)
        return "#" + twoDigits(c.r) + twoDigits(c.g) + twoDigits(c.b) + (alpha < 255 ? twoDigits(c.a) : "")
    }

    // The colour a hex text names, or null when it names none.
    function parseHex(text) {
        const match = /^\s*#?([0-9a-fA-F]{6})([0-9a-fA-F]{2})?\s*$/.exec(text)
        if (!match)
            return null
        const rgb = parseInt(match[1], 16)
        const alpha = match[2] !== undefined ? parseInt(match[2], 16) : 255
        return Qt.rgba(((rgb >> 16) & 255) / 255, ((rgb >> 8) & 255) / 255, (rgb & 255) / 255, alpha / 255)
    }

    // Takes `c` as the colour; the sliders' hue, saturation and brightness follow where it
    // has them. `from` is the control the user changed, left as it is.
    function setColor(c, from) {
        color = c
        brightness = color.hsvValue
        if (color.hsvValue > 0)
            saturation = color.hsvSaturation
        if (color.hsvValue > 0 && color.hsvSaturation > 0)
            hue = color.hsvHue
        sync(from)
    }

    // Sets every control but `from` to show `color`.
    function sync(from) {
        syncing = true
        if (from !== hueSlider)
            hueSlider.value = Math.round(hue * 360) % 360
        if (from !== saturationSlider)
            saturationSlider.value = Math.round(saturation * 100)
        if (from !== brightnessSlider)
            brightnessSlider.value = Math.round(brightness * 100)
        if (from !== opacitySlider)
            opacitySlider.value = Math.round(color.a * 100)
        if (from !== hexField) {
            hexField.text = hexOf(color)
            hexInvalidText = false
            hexChecked = false
        }
        syncing = false
    }

    function chooseSwatch(index) {
        const c = swatches[index].value
        setColor(Qt.rgba(c.r, c.g, c.b, color.a), swatchGrid)
    }

    // A slider the user moved: its part of hue, saturation and brightness changes (the
    // other two stay exactly as they were) and the colour is made anew, keeping its opacity.
    function takeHsv(slider) {
        if (syncing)
            return
        if (slider === hueSlider)
            hue = hueSlider.value / 360
        else if (slider === saturationSlider)
            saturation = saturationSlider.value / 100
        else
            brightness = brightnessSlider.value / 100
        color = Qt.hsva(hue, saturation, brightness, color.a)
        sync(slider)
    }

    function takeOpacity() {
        if (syncing)
            return
        color = Qt.rgba(color.r, color.g, color.b, opacitySlider.value / 100)
        sync(opacitySlider)
    }

    function takeHex() {
        const c = parseHex(hexField.text)
        hexInvalidText = c === null
        hexChecked = false
        if (c !== null)
            setColor(c, hexField)
    }

    // Puts the keyboard in the picker: on the grid's chosen colour.
    function start() {
        sync(null)
        entrySwatch.forceActiveFocus(keyboardInUse ? Qt.TabFocusReason : Qt.OtherFocusReason)
    }

    function done() {
        chosen(color)
    }

    // Tab and Shift+Tab: to `target`, with its focus ring.
    function tabTo(target) {
        keyboardInUse = true
        target.forceActiveFocus(Qt.TabFocusReason)
    }

    Component.onCompleted: setColor(initialColor, null)

    Accessible.role: Accessible.Dialog
    Accessible.name: qsTrId("color")

    Keys.onEscapePressed: event => {
        event.accepted = true
        picker.canceled()
    }
    // Return on a swatch or a slider is Done; the buttons and the hex field take their own.
    Keys.onReturnPressed: event => {
        event.accepted = true
        picker.done()
    }
    Keys.onEnterPressed: event => {
        event.accepted = true
        picker.done()
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.groupedBackground
    }

    // Nothing under the picker takes the pointer.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onPressed: mouse => picker.keyboardInUse = false
        onWheel: wheel => wheel.accepted = true
    }

    NavigationBar {
        id: navBar
        width: parent.width
        title: qsTrId("color")
        leadingItems: [
            TextButton {
                id: cancelButton
                objectName: "colorPickerCancel"
                text: qsTrId("cancel")
                onClicked: picker.canceled()
                Keys.onTabPressed: picker.tabTo(doneButton)
                Keys.onBacktabPressed: picker.tabTo(hexField)
            }
        ]
        trailingItems: [
            TextButton {
                id: doneButton
                objectName: "colorPickerDone"
                text: qsTrId("color_done")
                emphasized: true
                onClicked: picker.done()
                Keys.onTabPressed: picker.tabTo(picker.entrySwatch)
                Keys.onBacktabPressed: picker.tabTo(cancelButton)
            }
        ]
    }

    Flickable {
        id: scroller
        anchors.top: navBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentWidth: width
        contentHeight: column.implicitHeight + 2 * Theme.padding
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: column
            x: Theme.padding
            y: Theme.padding
            width: scroller.width - 2 * Theme.padding
            spacing: 24

            // The colour as chosen so far, over a checkerboard so its opacity shows.
            ColorPickerFill {
                objectName: "colorPreview"
                Layout.fillWidth: true
                Layout.preferredHeight: 56
                radius: 10
                checkered: true
                cell: 8
                colors: [picker.color]
            }

            FormSection {
                Layout.fillWidth: true
                header: qsTrId("color_swatches")

                // One Tab stop (the picker's Tab handlers land on `entrySwatch`); the
                // arrow keys move inside it.
                Item {
                    id: swatchGrid
                    objectName: "swatchGrid"
                    Layout.fillWidth: true
                    implicitHeight: grid.height + 24
                    Accessible.role: Accessible.Grouping
                    Accessible.name: qsTrId("color_swatches")

                    Grid {
                        id: grid
                        readonly property real cell: 44
                        anchors.centerIn: parent
                        columns: picker.swatchColumns
                        columnSpacing: Math.min(20, Math.max(0, (swatchGrid.width - 2 * Theme.padding
                                                                 - columns * cell) / (columns - 1)))
                        rowSpacing: 10

                        Repeater {
                            id: swatchRepeater
                            model: picker.swatches

                            Item {
                                id: swatch
                                required property var modelData
                                required property int index
                                readonly property bool checked: picker.sameColour(modelData.value, picker.color)
                                readonly property color value: modelData.value

                                width: grid.cell
                                height: grid.cell

                                Accessible.role: Accessible.RadioButton
                                Accessible.name: qsTrId(modelData.name)
                                Accessible.checkable: true
                                Accessible.checked: checked
                                Accessible.focusable: true
                                Accessible.onPressAction: picker.chooseSwatch(index)
                                Accessible.onToggleAction: picker.chooseSwatch(index)

                                Keys.onTabPressed: picker.tabTo(hueSlider)
                                Keys.onBacktabPressed: picker.tabTo(doneButton)
                                Keys.onPressed: event => {
                                    const count = picker.swatches.length
                                    const columns = picker.swatchColumns
                                    let to
                                    switch (event.key) {
                                    case Qt.Key_Left: to = index - 1; break
                                    case Qt.Key_Right: to = index + 1; break
                                    case Qt.Key_Up: to = index - columns; break
                                    case Qt.Key_Down: to = index + columns; break
                                    case Qt.Key_Home: to = 0; break
                                    case Qt.Key_End: to = count - 1; break
                                    case Qt.Key_Space: to = index; break
                                    default: return
                                    }
                                    event.accepted = true
                                    picker.keyboardInUse = true
                                    if (to < 0 || to >= count)
                                        return
                                    picker.chooseSwatch(to)
                                    swatchRepeater.itemAt(to).forceActiveFocus(Qt.TabFocusReason)
                                }

                                Rectangle {
                                    anchors.centerIn: parent
                                    width: 34
                                    height: 34
                                    radius: width / 2
                                    color: swatch.value
                                    border.color: Theme.separator
                                    border.width: 1
                                }

                                // The chosen colour is ticked, in white or black, whichever
                                // stands out on it.
                                SymbolIcon {
                                    anchors.centerIn: parent
                                    visible: swatch.checked
                                    name: "checkmark"
                                    size: 20
                                    color: 0.2126 * swatch.value.r + 0.7152 * swatch.value.g
                                           + 0.0722 * swatch.value.b > 0.6 ? Theme.black : Theme.white
                                }

                                FocusRing {
                                    focused: swatch.activeFocus && picker.keyboardInUse
                                    inside: true
                                    cornerRadius: swatch.width / 2
                                }

                                MouseArea {
                                    anchors.fill: parent
                                    onClicked: {
                                        picker.keyboardInUse = false
                                        swatch.forceActiveFocus(Qt.MouseFocusReason)
                                        picker.chooseSwatch(swatch.index)
                                    }
                                }
                            }
                        }
                    }
                }
            }

            Rectangle {
                Layout.fillWidth: true
                implicitHeight: sliders.implicitHeight + 2 * 14
                radius: 10
                color: Theme.groupedCell

                ColumnLayout {
                    id: sliders
                    x: Theme.padding
                    y: 14
                    width: parent.width - 2 * Theme.padding
                    spacing: 18

                    ColorPickerSlider {
                        id: hueSlider
                        objectName: "hueSlider"
                        Layout.fillWidth: true
                        label: qsTrId("color_hue")
                        shownValue: value + "°"
                        spokenValue: qsTrId("color_degrees", Math.round(value))
                        maximumValue: 359
                        pageStep: 30
                        trackColors: [0, 1, 2, 3, 4, 5, 6].map(i => Qt.hsva(i / 6, 1, 1, 1))
                        thumbColor: Qt.hsva(value / 360, 1, 1, 1)
                        keyboardInUse: picker.keyboardInUse
                        onValueChanged: picker.takeHsv(hueSlider)
                        onKeyboardUsed: picker.keyboardInUse = true
                        onPointerUsed: picker.keyboardInUse = false
                        Keys.onTabPressed: picker.tabTo(saturationSlider)
                        Keys.onBacktabPressed: picker.tabTo(picker.entrySwatch)
                    }

                    ColorPickerSlider {
                        id: saturationSlider
                        objectName: "saturationSlider"
                        Layout.fillWidth: true
                        label: qsTrId("color_saturation")
                        shownValue: qsTrId("color_percent").arg(value)
                        spokenValue: shownValue
                        trackColors: [Qt.hsva(picker.hue, 0, Math.max(picker.brightness, 0.2), 1),
                                      Qt.hsva(picker.hue, 1, Math.max(picker.brightness, 0.2), 1)]
                        thumbColor: Qt.hsva(picker.hue, value / 100, picker.brightness, 1)
                        keyboardInUse: picker.keyboardInUse
                        onValueChanged: picker.takeHsv(saturationSlider)
                        onKeyboardUsed: picker.keyboardInUse = true
                        onPointerUsed: picker.keyboardInUse = false
                        Keys.onTabPressed: picker.tabTo(brightnessSlider)
                        Keys.onBacktabPressed: picker.tabTo(hueSlider)
                    }

                    ColorPickerSlider {
                        id: brightnessSlider
                        objectName: "brightnessSlider"
                        Layout.fillWidth: true
                        label: qsTrId("color_brightness")
                        shownValue: qsTrId("color_percent").arg(value)
                        spokenValue: shownValue
                        trackColors: [Theme.black, Qt.hsva(picker.hue, picker.saturation, 1, 1)]
                        thumbColor: Qt.hsva(picker.hue, picker.saturation, value / 100, 1)
                        keyboardInUse: picker.keyboardInUse
                        onValueChanged: picker.takeHsv(brightnessSlider)
                        onKeyboardUsed: picker.keyboardInUse = true
                        onPointerUsed: picker.keyboardInUse = false
                        Keys.onTabPressed: picker.tabTo(opacitySlider)
                        Keys.onBacktabPressed: picker.tabTo(saturationSlider)
                    }

                    ColorPickerSlider {
                        id: opacitySlider
                        objectName: "opacitySlider"
                        Layout.fillWidth: true
                        label: qsTrId("color_opacity")
                        shownValue: qsTrId("color_percent").arg(value)
                        spokenValue: shownValue
                        checkered: true
                        trackColors: [Qt.rgba(picker.color.r, picker.color.g, picker.color.b, 0),
                                      Qt.rgba(picker.color.r, picker.color.g, picker.color.b, 1)]
                        thumbColor: picker.color
                        keyboardInUse: picker.keyboardInUse
                        onValueChanged: picker.takeOpacity()
                        onKeyboardUsed: picker.keyboardInUse = true
                        onPointerUsed: picker.keyboardInUse = false
                        Keys.onTabPressed: picker.tabTo(hexField)
                        Keys.onBacktabPressed: picker.tabTo(brightnessSlider)
                    }
                }
            }

            FormSection {
                Layout.fillWidth: true
                header: qsTrId("color_hex")

                FormTextField {
                    id: hexField
                    objectName: "hexField"
                    Layout.fillWidth: true
                    Layout.margins: 12
                    Layout.leftMargin: Theme.padding
                    Layout.rightMargin: Theme.padding
                    label: qsTrId("color_hex")
                    placeholderText: "#RRGGBB"
                    maximumLength: 12
                    inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhPreferUppercase
                    Accessible.description: picker.hexInvalid ? qsTrId("color_hex_invalid") : placeholderText
                    onTextEdited: picker.takeHex()
                    onEditingFinished: picker.hexChecked = true
                    // Return is Done while the text is a colour; otherwise the picker stays
                    // and says what it expects.
                    Keys.onReturnPressed: event => {
                        event.accepted = true
                        picker.hexChecked = true
                        if (!picker.hexInvalidText)
                            picker.done()
                    }
                    Keys.onEnterPressed: event => {
                        event.accepted = true
                        picker.hexChecked = true
                        if (!picker.hexInvalidText)
                            picker.done()
                    }
                    Keys.onTabPressed: picker.tabTo(cancelButton)
                    Keys.onBacktabPressed: picker.tabTo(opacitySlider)
                }
            }

            Text {
                objectName: "hexMessage"
                Layout.fillWidth: true
                Layout.leftMargin: Theme.padding
                Layout.rightMargin: Theme.padding
                Layout.topMargin: -18
                visible: picker.hexInvalid
                text: qsTrId("color_hex_invalid")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: Theme.footnote
                color: Theme.redText
                Accessible.role: Accessible.AlertMessage
                Accessible.name: text
            }
        }
    }
}
