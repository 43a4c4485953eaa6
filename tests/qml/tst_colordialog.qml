import QtQuick
import QtTest
import Plovi
import PloviTest
import "../qmlshared/TestHelpers.js" as Helpers

// Qt's colour dialog, opened from the add-category form, speaks the selected language (its
// title, labels and buttons) and follows the app's light or dark appearance.
Item {
    id: window
    width: 390
    height: 844

    Component {
        id: formComponent
        AddCategoryView { anchors.fill: parent }
    }

    readonly property NoteStore store: AppData.noteStore

    Component {
        id: storedFormComponent
        AddCategoryView { anchors.fill: parent; noteStore: store }
    }

    Component {
        id: mainComponent
        Main {}
    }

    TestCase {
        id: testCase
        name: "ColorDialog"
        when: windowShown

        // The dialog a test opened. Qt keeps a dialog's window part after the form is gone,
        // so each test closes its own.
        property var dialog: null

        function init() {
            TestSupport.resetDefaults(false)
        }

        function cleanup() {
            if (dialog)
                dialog.close()
            dialog = null
            Theme.forcedScheme = ""
        }

        // Opens the form's colour dialog; gives the window's content item, under which it shows.
        function openDialog(form) {
            for (let i = 0; i < form.resources.length; ++i) {
                if (String(form.resources[i]).startsWith("QQuickColorDialog"))
                    dialog = form.resources[i]
            }
            verify(dialog, "the form has a colour dialog")
            dialog.open()
            const root = form.Window.window.contentItem
            tryVerify(() => titleLabel(root) !== undefined, 10000, "the dialog has opened")
            return root
        }

        function titleLabel(root) {
            return Helpers.findAll(root, it => it.objectName === "titleLabel" && it.visible)[0]
        }

        // Every text the open dialog shows, its buttons' included.
        function shownTexts(root) {
            return Helpers.findAll(root, it => it.visible && typeof it.text === "string" && it.text.length > 0)
                .map(it => it.text)
        }

        function test_speaksTheLanguage_data() {
            return [
                { tag: "en", language: "en", texts: ["Color", "Hex", "OK", "Cancel"] },
                { tag: "ru", language: "ru", texts: ["Цвет", "HEX", "OK", "Отмена"] },
                { tag: "zh", language: "zh", texts: ["颜色", "十六进制", "确定", "取消"] },
            ]
        }

        function test_speaksTheLanguage(data) {
            TestSupport.setLanguage(data.language)
            const form = createTemporaryObject(formComponent, window)
            const root = openDialog(form)
            // The title is the form's own "color" text; the footer label is Qt's.
            compare(titleLabel(root).text, data.texts[0])
            tryVerify(() => {
                const shown = shownTexts(root)
                return data.texts.every(t => shown.indexOf(t) >= 0)
            }, 10000, "the dialog shows " + data.texts.join(", "))
            const combo = Helpers.findAll(root, it => it.objectName === "colorSystemComboBox")[0]
            compare(combo.displayText, data.texts[1])
        }

        // In the app's window the dialog draws with the app's colours: dark in dark.
        function test_followsTheAppearance_data() {
            return [
                { tag: "light", scheme: "light", windowDark: false },
                { tag: "dark", scheme: "dark", windowDark: true },
            ]
        }

        function test_followsTheAppearance(data) {
            Theme.forcedScheme = data.scheme
            const main = createTemporaryObject(mainComponent, testCase)
            verify(main)
            let home = null
            tryVerify(() => {
                home = Helpers.findAll(main.contentItem, it => it.hasOwnProperty("isAddingCategory") && it.visible)[0]
                return home !== undefined
            }, 10000, "the home screen shows")
            home.isAddingCategory = true
            const form = Helpers.findAll(main.contentItem, it => it.hasOwnProperty("canSave") && it.hasOwnProperty("icon"))[0]
            const root = openDialog(form)
            const label = titleLabel(root)
            compare(label.palette.window.hslLightness < 0.5, data.windowDark)
            compare(label.color.hslLightness > 0.5, data.windowDark)
            compare(Qt.colorEqual(label.palette.highlight, Theme.blue), true)
        }

        // A colour typed into the dialog's hex field is stored exactly as typed (the dialog
        // keeps its colour as hue, saturation and value, which moves channels slightly).
        function test_typedHexStoredAsTyped_data() {
            return [
                { tag: "#34c759", hex: "#34c759" },
                { tag: "#ff2d55", hex: "#ff2d55" },
                { tag: "#336699", hex: "#336699" },
                { tag: "#123456", hex: "#123456" },
                { tag: "#010203", hex: "#010203" },
                { tag: "#fefdfc", hex: "#fefdfc" },
                { tag: "#80ff7f", hex: "#80ff7f" },
            ]
        }

        function test_typedHexStoredAsTyped(data) {
            store.loadCategories()
            const form = createTemporaryObject(storedFormComponent, window)
            form.name = "Typed"
            form.icon = "leaf"
            const root = openDialog(form)
            let hexField
            tryVerify(() => {
                hexField = Helpers.findAll(root, it => it.visible && it.maximumLength === 9
                                           && typeof it.text === "string" && it.text.startsWith("#"))[0]
                return hexField !== undefined && hexField.width > 0
            }, 10000, "the hex field shows")
            hexField.forceActiveFocus()
            hexField.selectAll()
            for (const ch of data.hex)
                keyClick(ch)
            keyClick(Qt.Key_Return)
            const ok = Helpers.findAll(root, it => it.visible && it.text === "OK" && it.hasOwnProperty("checkable"))[0]
            verify(ok, "the dialog has an OK button")
            mouseClick(ok)
            tryVerify(() => !dialog.visible, 10000, "the dialog has closed")
            dialog = null
            form.save()
            const stored = TestSupport.storedCategories()
            compare(stored.length, 5)
            compare(TestSupport.hexOf(stored[4]), data.hex)
            compare(TestSupport.hexOf(store.categories[4]), data.hex)
        }
    }
}
