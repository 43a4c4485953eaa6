import QtQuick
import QtTest
import Plovi
import PloviTest
import "../qmlshared/TestHelpers.js" as Helpers

// The colour picker of the add-category form, in the form's sheet as the home screen shows
// it: its language and look, what assistive technology reads from each control, choosing by
// keyboard alone, Cancel, the hex field's rules, and the chosen colour (with its opacity)
// coming back to the form and into the store.
Item {
    id: window
    width: 390
    height: 844

    readonly property NoteStore store: AppData.noteStore

    ModalSheet {
        id: sheet
        onDismissed: open = false
        content: Component {
            AddCategoryView {
                noteStore: store
                onDismissRequested: sheet.dismiss()
            }
        }
    }

    SignalSpy { id: sheetDismissSpy; target: sheet; signalName: "dismissed" }

    TestCase {
        id: testCase
        name: "ColorPicker"
        when: windowShown

        function init() {
            TestSupport.resetDefaults(false)
            store.loadCategories()
            sheetDismissSpy.clear()
        }

        function cleanup() {
            sheet.open = false
            tryVerify(() => !sheet.visible, 10000, "the sheet has slid away")
            Theme.forcedScheme = ""
            TestSupport.setLanguage("en")
        }

        // Opens the add-category sheet and waits until it has slid up; gives the form.
        function openForm() {
            sheet.open = true
            tryVerify(() => sheet.form !== null, 10000, "the form is built")
            const panel = sheet.contentItem.parent.parent
            tryCompare(panel, "y", sheet.topGap, 10000, "the sheet has slid up")
            Helpers.waitForLayout(testCase)
            return sheet.form
        }

        function colorRow(form) {
            return Helpers.find(form, it => it.hasOwnProperty("focusPolicy") && it.text === qsTrId("color"))
        }

        function pickerOf(form) {
            return Helpers.find(form, it => it.hasOwnProperty("swatches") && it.visible)
        }

        // Opens the picker from the "Color" row, by keyboard (Tab onto the row, Return) or by
        // a click; gives the picker once it holds the keyboard.
        function openPicker(form, byKeyboard) {
            const row = colorRow(form)
            verify(row, "the form has a colour row")
            if (byKeyboard) {
                row.forceActiveFocus(Qt.TabFocusReason)
                keyClick(Qt.Key_Return)
            } else {
                mouseClick(row)
            }
            let picker = null
            tryVerify(() => (picker = pickerOf(form)) !== null, 10000, "the picker has opened")
            Helpers.waitForLayout(testCase)
            tryVerify(() => inside(window.Window.activeFocusItem, picker), 10000, "the picker has the keyboard")
            // The form under it is hidden, out of the keyboard's and the reader's way, and
            // cannot be saved with a colour the picker has not handed back yet.
            verify(!row.visible)
            verify(!Helpers.find(form, it => it.text === qsTrId("new_category") && it.visible))
            verify(!form.canSave)
            return picker
        }

        function inside(item, ancestor) {
            for (let it = item; it; it = it.parent) {
                if (it === ancestor)
                    return true
            }
            return false
        }

        function named(picker, objectName) {
            const found = Helpers.findByName(picker, objectName)
            verify(found, objectName)
            return found
        }

        function swatch(picker, index) {
            return Helpers.findAll(picker, it => it.hasOwnProperty("checked") && it.hasOwnProperty("modelData"))[index]
        }

        function hex8(c) {
            const two = v => ("0" + Math.round(v * 255).toString(16)).slice(-2)
            return "#" + two(c.r) + two(c.g) + two(c.b) + two(c.a)
        }

        // Waits until the picker is gone and the "Color" row has the keyboard again.
        function waitClosed(form) {
            tryVerify(() => pickerOf(form) === null && !form.isChoosingColor, 10000, "the picker has closed")
            tryVerify(() => window.Window.activeFocusItem === colorRow(form), 10000, "the keyboard is back on the row")
        }

        function test_speaksTheLanguage_data() {
            return [
                { tag: "en", language: "en", title: "Color", done: "Done", cancel: "Cancel", hex: "HEX",
                  blue: "Blue", hue: "Hue", hueValue: "211 degrees", opacity: "Opacity", opacityValue: "100%" },
                { tag: "ru", language: "ru", title: "Цвет", done: "Готово", cancel: "Отмена", hex: "HEX",
                  blue: "Синий", hue: "Оттенок", hueValue: "211 градусов", opacity: "Непрозрачность",
                  opacityValue: "100 %" },
                { tag: "zh", language: "zh", title: "颜色", done: "完成", cancel: "取消", hex: "十六进制",
                  blue: "蓝色", hue: "色相", hueValue: "211 度", opacity: "不透明度", opacityValue: "100%" },
            ]
        }

        function test_speaksTheLanguage(data) {
            TestSupport.setLanguage(data.language)
            const form = openForm()
            const picker = openPicker(form, false)
            const shown = Helpers.findAll(picker, it => it.visible && typeof it.text === "string" && it.text.length > 0)
                .map(it => it.text)
            for (const text of [data.title, data.done, data.cancel, data.hex, data.hue, data.opacity])
                verify(shown.indexOf(text) >= 0, text + " is shown in " + JSON.stringify(shown))
            compare(picker.Accessible.name, data.title)
            compare(swatch(picker, 0).Accessible.name, data.blue)
            compare(named(picker, "hueSlider").Accessible.name, data.hue)
            compare(named(picker, "hueSlider").Accessible.description, data.hueValue)
            compare(named(picker, "opacitySlider").Accessible.description, data.opacityValue)
        }

        // The picker draws with the app's palette: dark in dark.
        function test_followsTheAppearance_data() {
            return [
                { tag: "light", scheme: "light", dark: false },
                { tag: "dark", scheme: "dark", dark: true },
            ]
        }

        function test_followsTheAppearance(data) {
            Theme.forcedScheme = data.scheme
            const form = openForm()
            const picker = openPicker(form, false)
            const background = picker.children[0]
            verify(Qt.colorEqual(background.color, Theme.groupedBackground))
            compare(background.color.hslLightness < 0.5, data.dark)
            const title = Helpers.find(picker, it => it.text === "Color" && it.hasOwnProperty("textFormat") && it.visible)
            verify(title, "the bar shows the title")
            compare(title.color.hslLightness > 0.5, data.dark)
            const done = named(picker, "colorPickerDone")
            compare(String(done.contentItem.color), String(Theme.blueText))
        }

        // What assistive technology reads from each control, and that it follows the value.
        // The form starts on the standard blue at 80 % opacity.
        function test_everyControlNamedWithItsValue_data() {
            return [
                { tag: "picker", find: "", role: Accessible.Dialog, name: "Color" },
                { tag: "grid", find: "swatchGrid", role: Accessible.Grouping, name: "Standard colors" },
                { tag: "blue swatch", swatch: 0, role: Accessible.RadioButton, name: "Blue", checked: true },
                { tag: "green swatch", swatch: 1, role: Accessible.RadioButton, name: "Green", checked: false },
                { tag: "orange swatch", swatch: 2, role: Accessible.RadioButton, name: "Orange", checked: false },
                { tag: "red swatch", swatch: 3, role: Accessible.RadioButton, name: "Red", checked: false },
                { tag: "gray swatch", swatch: 10, role: Accessible.RadioButton, name: "Gray", checked: false },
                { tag: "black swatch", swatch: 11, role: Accessible.RadioButton, name: "Black", checked: false },
                { tag: "hue", find: "hueSlider", role: Accessible.Slider, name: "Hue", description: "211 degrees",
                  value: 211, min: 0, max: 359, after: "212 degrees" },
                { tag: "saturation", find: "saturationSlider", role: Accessible.Slider, name: "Saturation",
                  description: "100%", value: 100, min: 0, max: 100, after: "99%" },
                { tag: "brightness", find: "brightnessSlider", role: Accessible.Slider, name: "Brightness",
                  description: "100%", value: 100, min: 0, max: 100, after: "99%" },
                { tag: "opacity", find: "opacitySlider", role: Accessible.Slider, name: "Opacity",
                  description: "80%", value: 80, min: 0, max: 100, after: "81%" },
                { tag: "hex", find: "hexField", name: "Hex", description: "#RRGGBB",
                  text: "#007AFFCC" },
                { tag: "cancel", find: "colorPickerCancel", name: "Cancel" },
                { tag: "done", find: "colorPickerDone", name: "Done" },
            ]
        }

        function test_everyControlNamedWithItsValue(data) {
            const form = openForm()
            form.color = Qt.rgba(0, 122 / 255, 1, 0.8)
            const picker = openPicker(form, false)
            const item = data.swatch !== undefined ? swatch(picker, data.swatch)
                                                    : data.find ? named(picker, data.find) : picker
            verify(item.visible)
            if (data.role !== undefined)
                compare(item.Accessible.role, data.role)
            compare(item.Accessible.name, data.name)
            if (data.checked !== undefined) {
                verify(item.Accessible.checkable)
                compare(item.Accessible.checked, data.checked)
                compare(item.checked, data.checked)
            }
            if (data.description !== undefined)
                compare(item.Accessible.description, data.description)
            if (data.value !== undefined) {
                // What the slider's value interface reads.
                compare(item.value, data.value)
                compare(item.minimumValue, data.min)
                compare(item.maximumValue, data.max)
                // The reader's "increase" steps it, and the words follow (the highest
                // value is stepped down instead).
                if (item.value < item.maximumValue) {
                    item.Accessible.increaseAction()
                } else {
                    item.Accessible.decreaseAction()
                }
                compare(item.Accessible.description, data.after)
            }
            if (data.text !== undefined)
                compare(item.text, data.text)
        }

        // Choosing with the keyboard alone: the row opened with Return, then the keys of each
        // row, then Return (Done); the colour comes back to the form and the keyboard to the
        // row, its ring showing.
        function test_keyboardOnly_data() {
            return [
                { tag: "Return keeps the colour", keys: [], hex: "#007affff" },
                { tag: "arrows choose in the grid", keys: [Qt.Key_Right, Qt.Key_Right], hex: "#ff9500ff" },
                { tag: "down a row", keys: [Qt.Key_Down], hex: "#af52deff" },
                { tag: "left at the start stays", keys: [Qt.Key_Left], hex: "#007affff" },
                { tag: "End: the last swatch", keys: [Qt.Key_End], hex: "#000000ff" },
                { tag: "End then Home", keys: [Qt.Key_End, Qt.Key_Home], hex: "#007affff" },
                { tag: "Space on the entry swatch", keys: [Qt.Key_Right, Qt.Key_Space], hex: "#34c759ff" },
                { tag: "hue Page Up", keys: [Qt.Key_Tab, Qt.Key_PageUp], hsv: [241, 100, 100, 100] },
                { tag: "hue End then Left", keys: [Qt.Key_Tab, Qt.Key_End, Qt.Key_Left], hsv: [358, 100, 100, 100] },
                { tag: "saturation Home: white", keys: [Qt.Key_Tab, Qt.Key_Tab, Qt.Key_Home], hex: "#ffffffff" },
                { tag: "brightness Page Down", keys: [Qt.Key_Tab, Qt.Key_Tab, Qt.Key_Tab, Qt.Key_PageDown],
                  hsv: [-1, 100, 90, 100] },
                { tag: "opacity Page Down twice", keys: [Qt.Key_Tab, Qt.Key_Tab, Qt.Key_Tab, Qt.Key_Tab,
                                                         Qt.Key_PageDown, Qt.Key_PageDown], hex: "#007affcc" },
                { tag: "opacity Home", keys: [Qt.Key_Backtab, Qt.Key_Backtab, Qt.Key_Backtab, Qt.Key_Backtab,
                                              Qt.Key_Home], hex: "#007aff00" },
                { tag: "swatch keeps the opacity", keys: [Qt.Key_Tab, Qt.Key_Tab, Qt.Key_Tab, Qt.Key_Tab,
                                                          Qt.Key_Down, Qt.Key_Down, Qt.Key_Tab, Qt.Key_Tab,
                                                          Qt.Key_Tab, Qt.Key_Tab, Qt.Key_Right], hex: "#34c759fa" },
                { tag: "Done button", keys: [Qt.Key_Right, Qt.Key_Backtab], hex: "#34c759ff" },
            ]
        }

        function test_keyboardOnly(data) {
            const form = openForm()
            const picker = openPicker(form, true)
            // The keyboard starts on the chosen colour's swatch, its ring showing.
            compare(window.Window.activeFocusItem, swatch(picker, 0))
            verify(Helpers.findByName(swatch(picker, 0), "focusRing").visible)
            for (const key of data.keys)
                keyClick(key, key === Qt.Key_Backtab ? Qt.ShiftModifier : Qt.NoModifier)
            keyClick(Qt.Key_Return)
            waitClosed(form)
            verify(colorRow(form).visualFocus, "the row shows its focus ring")
            // A hue of -1: the standard blue's own, which the other sliders leave as it is.
            const hue = data.hsv === undefined ? 0 : data.hsv[0] < 0 ? Categories.standardBlue.hsvHue : data.hsv[0] / 360
            const expected = data.hex !== undefined
                ? data.hex : hex8(Qt.hsva(hue, data.hsv[1] / 100, data.hsv[2] / 100, data.hsv[3] / 100))
            compare(hex8(form.color), expected)
            compare(sheetDismissSpy.count, 0)
        }

        // Tab and Shift+Tab go round the picker's controls and never leave it; the grid is
        // one stop, on its chosen colour.
        function test_tabGoesRound_data() {
            const forward = ["hueSlider", "saturationSlider", "brightnessSlider", "opacitySlider", "hexField",
                             "colorPickerCancel", "colorPickerDone", "swatch 3"]
            return [
                { tag: "Tab", key: Qt.Key_Tab, modifiers: Qt.NoModifier, order: forward },
                { tag: "Shift+Tab", key: Qt.Key_Backtab, modifiers: Qt.ShiftModifier,
                  order: forward.slice(0, 7).reverse().concat(["swatch 3"]) },
            ]
        }

        function test_tabGoesRound(data) {
            const form = openForm()
            form.color = "#FF3B30"
            const picker = openPicker(form, true)
            compare(window.Window.activeFocusItem, swatch(picker, 3))
            for (const stop of data.order) {
                keyClick(data.key, data.modifiers)
                const want = stop === "swatch 3" ? swatch(picker, 3) : named(picker, stop)
                const focused = window.Window.activeFocusItem
                verify(focused === want || inside(focused, want), "Tab reaches " + stop)
                const ring = Helpers.findByName(want, "focusRing")
                if (ring)
                    verify(ring.visible, stop + " shows its focus ring")
            }
        }

        // Cancel, by any of its ways, changes nothing and gives the keyboard back to the
        // "Color" row; the sheet stays until a further Escape.
        function test_cancelChangesNothing_data() {
            return [
                { tag: "Cancel button", how: "button" },
                { tag: "Escape on the grid", how: "escape", from: "" },
                { tag: "Escape on a slider", how: "escape", from: "opacitySlider" },
                { tag: "Escape in the hex field", how: "escape", from: "hexField" },
            ]
        }

        function test_cancelChangesNothing(data) {
            const form = openForm()
            form.color = Qt.rgba(0.2, 0.4, 0.6, 0.5)
            const before = hex8(form.color)
            const picker = openPicker(form, data.how === "escape")
            // Change everything first: a colour, the opacity, the hex field.
            mouseClick(swatch(picker, 3))
            named(picker, "opacitySlider").Accessible.decreaseAction()
            verify(hex8(picker.color) !== before)
            if (data.how === "button") {
                mouseClick(named(picker, "colorPickerCancel"))
            } else {
                if (data.from)
                    named(picker, data.from).forceActiveFocus(Qt.TabFocusReason)
                keyClick(Qt.Key_Escape)
            }
            waitClosed(form)
            compare(hex8(form.color), before)
            compare(sheetDismissSpy.count, 0)
            verify(sheet.open)
            keyClick(Qt.Key_Escape)
            compare(sheetDismissSpy.count, 1)
        }

        // A hex text that is no colour keeps the colour as it was; once the user is done
        // typing (Return) the picker says what it expects and stays open. Fixing the text
        // takes the colour and the message goes.
        function test_invalidHexKeepsTheColour_data() {
            return [
                { tag: "five digits", text: "#12345" },
                // Typed key by key, these pass through a valid colour, which is kept.
                { tag: "seven digits", text: "#1234567", kept: "#123456ff" },
                { tag: "ten digits", text: "#00FF00FF00", kept: "#00ff00ff" },
                { tag: "not hex", text: "#GGGGGG" },
                { tag: "a colour name", text: "red" },
                { tag: "empty", text: "" },
                { tag: "inner space", text: "#12 456" },
            ]
        }

        function test_invalidHexKeepsTheColour(data) {
            const form = openForm()
            const picker = openPicker(form, false)
            mouseClick(swatch(picker, 1))
            const field = named(picker, "hexField")
            const message = named(picker, "hexMessage")
            mouseClick(field)
            field.selectAll()
            keyClick(Qt.Key_Delete)
            for (const ch of data.text)
                keyClick(ch)
            compare(field.text, data.text)
            const kept = data.kept || "#34c759ff"
            compare(hex8(picker.color), kept)
            keyClick(Qt.Key_Return)
            verify(pickerOf(form) === picker, "the picker stays open")
            verify(message.visible)
            compare(message.text, "Enter a color as #RRGGBB or #RRGGBBAA.")
            compare(message.Accessible.role, Accessible.AlertMessage)
            compare(field.Accessible.description, message.text)
            compare(hex8(picker.color), kept)
            compare(swatch(picker, 1).checked, kept === "#34c759ff")
            // Fixed, the text is the colour again.
            field.selectAll()
            for (const ch of "#FF9500")
                keyClick(ch)
            verify(!message.visible)
            compare(hex8(picker.color), "#ff9500ff")
            verify(swatch(picker, 2).checked)
            // Done with the invalid text back: the last valid colour is taken.
            field.selectAll()
            keyClick("x")
            mouseClick(named(picker, "colorPickerDone"))
            waitClosed(form)
            compare(hex8(form.color), "#ff9500ff")
        }

        // The opacity chosen stays with the colour: in the form's colour, the row's
        // checkerboard swatch and what the row reads out, and in the store's list in memory;
        // the stored form has none.
        function test_opacityKeptInTheSwatch_data() {
            return [
                { tag: "80 %", how: "slider", opacity: 80, alpha: 0.8, spoken: "80%" },
                { tag: "none", how: "slider", opacity: 0, alpha: 0, spoken: "0%" },
                { tag: "hex with opacity", how: "hex", text: "#33669980", alpha: 128 / 255, spoken: "50%" },
            ]
        }

        function test_opacityKeptInTheSwatch(data) {
            const form = openForm()
            form.name = "Glass"
            form.icon = "drop"
            const picker = openPicker(form, false)
            if (data.how === "slider") {
                const slider = named(picker, "opacitySlider")
                while (slider.value > data.opacity)
                    slider.Accessible.decreaseAction()
                compare(named(picker, "opacitySlider").Accessible.description, data.spoken)
            } else {
                const field = named(picker, "hexField")
                mouseClick(field)
                field.selectAll()
                for (const ch of data.text)
                    keyClick(ch)
                compare(named(picker, "opacitySlider").Accessible.description, data.spoken)
            }
            mouseClick(named(picker, "colorPickerDone"))
            waitClosed(form)
            verify(Math.abs(form.color.a - data.alpha) < 0.003, "opacity " + form.color.a)
            const row = colorRow(form)
            const shown = Helpers.find(row, it => it.hasOwnProperty("shown")).shown
            verify(Qt.colorEqual(shown, form.color))
            verify(row.Accessible.description.endsWith("opacity " + data.spoken), row.Accessible.description)
            form.save()
            verify(Math.abs(TestSupport.alphaOf(store.categories[4]) - data.alpha) < 0.003)
            compare(TestSupport.alphaOf(TestSupport.storedCategories()[4]), 1)
        }

        // A colour typed into the hex field is stored exactly as typed, in the stored form's
        // lower case; opacity is not stored.
        function test_typedHexStoredAsTyped_data() {
            return [
                { tag: "#34c759", text: "#34c759", hex: "#34c759" },
                { tag: "#ff2d55", text: "#ff2d55", hex: "#ff2d55" },
                { tag: "#336699", text: "#336699", hex: "#336699" },
                { tag: "#123456", text: "#123456", hex: "#123456" },
                { tag: "#010203", text: "#010203", hex: "#010203" },
                { tag: "#fefdfc", text: "#fefdfc", hex: "#fefdfc" },
                { tag: "#80ff7f", text: "#80ff7f", hex: "#80ff7f" },
                { tag: "upper case", text: "#ABCDEF", hex: "#abcdef" },
                { tag: "no #", text: "0a0b0c", hex: "#0a0b0c" },
                { tag: "with opacity", text: "#34c75980", hex: "#34c759" },
            ]
        }

        function test_typedHexStoredAsTyped(data) {
            const form = openForm()
            form.name = "Typed"
            form.icon = "leaf"
            const picker = openPicker(form, true)
            named(picker, "hexField").forceActiveFocus(Qt.TabFocusReason)
            named(picker, "hexField").selectAll()
            for (const ch of data.text)
                keyClick(ch)
            keyClick(Qt.Key_Return)
            waitClosed(form)
            form.save()
            const stored = TestSupport.storedCategories()
            compare(stored.length, 5)
            compare(TestSupport.hexOf(stored[4]), data.hex)
            compare(TestSupport.hexOf(store.categories[4]), data.hex)
        }

        // With the pointer: a click on a swatch chooses it, a press on a track sets the
        // slider there; no focus ring shows.
        function test_pointer() {
            const form = openForm()
            const picker = openPicker(form, false)
            verify(!Helpers.findByName(swatch(picker, 0), "focusRing").visible)
            mouseClick(swatch(picker, 6))
            verify(swatch(picker, 6).checked)
            verify(!swatch(picker, 0).checked)
            const hue = named(picker, "hueSlider")
            mouseClick(hue, 14, hue.height - 14)
            compare(hue.value, 0)
            verify(!Helpers.findByName(hue, "focusRing").visible)
            mouseClick(hue, hue.width - 14, hue.height - 14)
            compare(hue.value, 359)
            mouseClick(named(picker, "colorPickerDone"))
            waitClosed(form)
            compare(Math.round(form.color.hsvHue * 360), 359)
            verify(!colorRow(form).visualFocus)
        }
    }
}
