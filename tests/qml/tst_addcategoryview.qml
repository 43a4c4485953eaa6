import QtQuick
import QtTest
import Plovi
import PloviTest
import "../qmlshared/TestHelpers.js" as Helpers

Item {
    id: window
    width: 390
    height: 800

    Component {
        id: formComponent
        AddCategoryView { anchors.fill: parent; noteStore: store }
    }

    readonly property NoteStore store: AppData.noteStore

    SignalSpy { id: dismissSpy; signalName: "dismissRequested" }

    // The form as the home screen presents it, in a sheet; a test may make it short.
    Item {
        id: sheetHost
        width: window.width
        height: window.height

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
    }

    SignalSpy { id: sheetDismissSpy; target: sheet; signalName: "dismissed" }

    TestCase {
        id: testCase
        name: "AddCategoryView"
        when: windowShown

        function init() {
            TestSupport.resetDefaults(false)
            store.loadCategories()
            dismissSpy.clear()
            sheetDismissSpy.clear()
        }

        function cleanup() {
            sheet.open = false
            sheetHost.height = window.height
        }

        // Opens the sheet and waits until it has slid up; gives its panel.
        function openSheet() {
            sheet.open = true
            tryVerify(() => sheet.contentItem !== null, 10000, "the form is built")
            const panel = sheet.contentItem.parent.parent
            tryCompare(panel, "y", sheet.topGap, 10000, "the sheet has slid up")
            Helpers.waitForLayout(testCase)
            return panel
        }

        function makeForm() {
            const form = createTemporaryObject(formComponent, window)
            dismissSpy.target = form
            Helpers.waitForLayout(testCase)
            return form
        }

        function saveButton(form) {
            let found = null
            const walk = it => {
                if (it.text === "Save" && it.hasOwnProperty("emphasized"))
                    found = it
                for (let i = 0; i < it.children.length; ++i)
                    walk(it.children[i])
            }
            walk(form)
            return found
        }

        function test_saveRule_data() {
            return [
                { tag: "both empty", name: "", icon: "", enabled: false },
                { tag: "name only", name: "Garden", icon: "", enabled: false },
                { tag: "icon only", name: "", icon: "leaf", enabled: false },
                { tag: "both", name: "Garden", icon: "leaf", enabled: true },
                { tag: "spaces kept as typed", name: "   ", icon: " ", enabled: true },
                { tag: "same name as a built-in", name: "Work", icon: "no.such.symbol", enabled: true },
            ]
        }

        function test_saveRule(data) {
            const form = makeForm()
            form.name = data.name
            form.icon = data.icon
            compare(saveButton(form).enabled, data.enabled)
            Helpers.waitForLayout(testCase)
            mouseClick(saveButton(form))
            compare(dismissSpy.count, data.enabled ? 1 : 0)
            const stored = TestSupport.storedCategories()
            compare(stored.length, data.enabled ? 5 : 4)
            if (data.enabled) {
                const c = stored[4]
                verify(c.isCustom)
                compare(c.name, data.name)
                compare(c.icon, data.icon)
                // Untouched picker: the standard blue.
                compare(TestSupport.hexOf(c), "#007aff")
                verify(TestSupport.isStandardBlue(store.categories[4]))
                verify(!Categories.equal(c, Categories.work))
            }
        }

        function test_translucentColourKeptInMemory() {
            const form = makeForm()
            form.name = "Glass"
            form.icon = "drop"
            form.color = Qt.rgba(0.2, 0.4, 0.6, 0.5)
            form.save()
            const inMemory = store.categories[4]
            verify(Math.abs(TestSupport.alphaOf(inMemory) - 0.5) < 0.01)
            // The stored form has no opacity.
            compare(TestSupport.alphaOf(TestSupport.storedCategories()[4]), 1)
        }

        function test_cancelKeepsNothing() {
            const form = makeForm()
            form.name = "Draft"
            form.icon = "pencil"
            form.color = "red"
            form.dismissRequested() // what Cancel does
            let cancel = null
            const walk = it => {
                if (it.text === "Cancel" && it.hasOwnProperty("emphasized"))
                    cancel = it
                for (let i = 0; i < it.children.length; ++i)
                    walk(it.children[i])
            }
            walk(form)
            Helpers.waitForLayout(testCase)
            mouseClick(cancel)
            compare(dismissSpy.count, 2)
            compare(store.categories.length, 4)
            const again = makeForm()
            compare(again.name, "")
            compare(again.icon, "")
            compare(String(again.color), String(Categories.standardBlue))
        }

        // After the colour picker closes, by any of its ways, the keyboard is back in the
        // sheet: Escape closes the sheet without a click into a field first.
        function test_escapeAfterColourPicker_data() {
            return [
                { tag: "Done", close: "colorPickerDone" },
                { tag: "Cancel", close: "colorPickerCancel" },
                { tag: "Escape in the picker", close: "escape" },
            ]
        }

        function test_escapeAfterColourPicker(data) {
            openSheet()
            const form = sheet.contentItem
            const colorRow = Helpers.findAll(form, it => it.text === "Color" && it.hasOwnProperty("focusPolicy"))[0]
            verify(colorRow, "the form has a colour row")
            mouseClick(colorRow)
            let picker
            tryVerify(() => {
                picker = Helpers.find(form, it => it.hasOwnProperty("swatches"))
                return picker !== null && picker.activeFocus
            }, 10000, "the picker has opened and holds the keyboard")
            if (data.close === "escape") {
                keyClick(Qt.Key_Escape)
            } else {
                // The picker's own button, not the form's under it.
                const button = Helpers.findByName(picker, data.close)
                verify(button, "the picker has " + data.close)
                mouseClick(button)
            }
            tryVerify(() => !form.isChoosingColor, 10000, "the picker has closed")
            compare(sheetDismissSpy.count, 0)
            // Back on the colour row that opened the picker.
            tryVerify(() => window.Window.activeFocusItem === colorRow, 10000, "the keyboard is back in the sheet")
            keyClick(Qt.Key_Escape)
            compare(sheetDismissSpy.count, 1)
            verify(!sheet.open)
        }

        // Drags the pointer from `item`'s point (x, y) down by `distance` in steps of
        // 10 px, `stepMs` apart (16 ms: 625 px/s, slower than a flick), checking after
        // every step where the sheet is; then lets go.
        function dragDown(item, x, y, distance, stepMs, follows, panel) {
            const start = item.mapToItem(window, x, y)
            mousePress(window, start.x, start.y)
            const steps = Math.abs(distance) / 10
            for (let i = 1; i <= steps; ++i) {
                const dy = Math.sign(distance) * 10 * i
                mouseMove(window, start.x, start.y + dy, stepMs, Qt.LeftButton)
                // Past the drag distance the sheet follows the pointer, or stays put.
                if (dy > 12)
                    compare(panel.y, follows ? sheet.topGap + dy : sheet.topGap)
            }
            mouseRelease(window, start.x, start.y + distance)
        }

        function test_dragDown_data() {
            return [
                { tag: "long drag from the title closes", from: "title", distance: 300, stepMs: 16,
                  follows: true, closes: true },
                { tag: "short drag from the title springs back", from: "title", distance: 60, stepMs: 16,
                  follows: true, closes: false },
                { tag: "short flick from the title closes", from: "title", distance: 40, stepMs: 0,
                  follows: true, closes: true },
                { tag: "long drag from the colour row closes, no picker", from: "colour row", distance: 300,
                  stepMs: 16, follows: true, closes: true },
                { tag: "short drag from the form's background springs back", from: "background",
                  distance: 60, stepMs: 16, follows: true, closes: false },
                { tag: "drag in a text field leaves the sheet", from: "field", distance: 300, stepMs: 16,
                  follows: false, closes: false },
                { tag: "drag up from the title leaves the sheet", from: "title", distance: -100, stepMs: 16,
                  follows: false, closes: false },
            ]
        }

        function test_dragDown(data) {
            const panel = openSheet()
            const form = sheet.contentItem
            const title = Helpers.findAll(form, it => it.text === "New Category" && it.visible
                                          && it.hasOwnProperty("textFormat"))[0]
            const field = Helpers.findAll(form, it => it.placeholderText === "Category Name")[0]
            const colorRow = Helpers.findAll(form, it => it.text === "Color" && it.hasOwnProperty("focusPolicy"))[0]
            const section = Helpers.findAll(form, it => it.hasOwnProperty("header") && it.header === "Icon")[0]
            verify(title && field && colorRow && section, "the form's parts are found")
            const from = { "title": [title, 20, title.height / 2], "field": [field, 20, field.height / 2],
                           "colour row": [colorRow, 20, colorRow.height / 2],
                           // Between two sections, on the scrolling area itself.
                           "background": [section, 20, -8] }[data.from]
            dragDown(from[0], from[1], from[2], data.distance, data.stepMs, data.follows, panel)
            if (data.closes) {
                compare(sheetDismissSpy.count, 1)
                verify(!sheet.open)
                tryVerify(() => !sheet.visible, 10000, "the sheet has slid away")
            } else {
                compare(sheetDismissSpy.count, 0)
                verify(sheet.open)
                tryCompare(panel, "y", sheet.topGap, 10000, "the sheet is back in place")
            }
            // A drag is never a click: the colour picker did not open.
            verify(!form.isChoosingColor)
        }

        // Content scrolled away from its top scrolls back under a downward drag, and the
        // sheet stays; once at its top, the next drag moves the sheet.
        function test_dragScrollsContentFirst() {
            sheetHost.height = 300
            const panel = openSheet()
            const form = sheet.contentItem
            const scroller = Helpers.findAll(form, it => it.hasOwnProperty("contentY") && it.hasOwnProperty("atYBeginning")
                                             && it.clip)[0]
            verify(scroller.contentHeight > scroller.height, "the form scrolls in a short sheet")
            scroller.contentY = 60
            const section = Helpers.findAll(form, it => it.hasOwnProperty("header") && it.header === "Color")[0]
            dragDown(section, 20, -8, 100, 16, false, panel)
            tryVerify(() => scroller.atYBeginning, 10000, "the content is back at its top")
            compare(sheetDismissSpy.count, 0)
            tryVerify(() => !scroller.moving, 10000, "the content has settled")
            compare(panel.y, sheet.topGap)
            dragDown(section, 20, -8, 150, 16, true, panel)
            compare(sheetDismissSpy.count, 1)
        }
    }
}
