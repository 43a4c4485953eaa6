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
        AddNoteView { anchors.fill: parent; noteStore: store }
    }

    Component {
        id: sizedFormComponent
        AddNoteView { height: window.height; noteStore: store }
    }

    readonly property NoteStore store: AppData.noteStore

    SignalSpy { id: dismissSpy; signalName: "dismissRequested" }

    TestCase {
        id: testCase
        name: "AddNoteView"
        when: windowShown

        function init() {
            TestSupport.resetDefaults(false)
            store.loadNotes()
            store.loadCategories()
            dismissSpy.clear()
        }

        function makeForm() {
            const form = createTemporaryObject(formComponent, window)
            dismissSpy.target = form
            Helpers.waitForLayout(testCase)
            return form
        }

        function button(form, label) {
            const found = []
            const walk = it => {
                if (it.text === label && it.hasOwnProperty("emphasized"))
                    found.push(it)
                for (let i = 0; i < it.children.length; ++i)
                    walk(it.children[i])
            }
            walk(form)
            return found[0]
        }

        function test_saveRule_data() {
            return [
                { tag: "both empty", title: "", content: "", enabled: false },
                { tag: "title only", title: "Milk", content: "", enabled: false },
                { tag: "body only", title: "", content: "2 l", enabled: false },
                { tag: "both", title: "Milk", content: "2 l", enabled: true },
                { tag: "spaces count as text", title: " ", content: " ", enabled: true },
            ]
        }

        function test_saveRule(data) {
            const form = makeForm()
            form.title = data.title
            form.content = data.content
            const save = button(form, "Save")
            compare(save.enabled, data.enabled)
            Helpers.waitForLayout(testCase)
            mouseClick(save)
            compare(store.noteCount, data.enabled ? 1 : 0)
            compare(dismissSpy.count, data.enabled ? 1 : 0)
            if (data.enabled) {
                const stored = TestSupport.storedNotes()
                compare(stored.length, 1)
                compare(stored[0].title, data.title)
                compare(stored[0].content, data.content)
                verify(Categories.equal(stored[0].category, Categories.personal))
            }
        }

        function test_typingTogglesSave() {
            const form = makeForm()
            const save = button(form, "Save")
            keyClick("a") // the title field has focus when the form opens
            compare(form.title, "a")
            verify(!save.enabled)
            keyClick(Qt.Key_Tab)
            keyClick("b")
            compare(form.content, "b")
            verify(save.enabled)
            keyClick(Qt.Key_Backspace)
            verify(!save.enabled)
        }

        function test_chosenCustomCategoryIsStored() {
            const travel = Categories.custom("Travel", "airplane", Qt.rgba(1, 0, 0, 0.5))
            store.addCategory(travel)
            const form = makeForm()
            verify(Categories.equal(form.category, Categories.personal))
            // Its chip is the last one of the chooser.
            const chipsFound = []
            const walk = it => {
                if (it.hasOwnProperty("picked") && it.hasOwnProperty("category"))
                    chipsFound.push(it)
                for (let i = 0; i < it.children.length; ++i)
                    walk(it.children[i])
            }
            walk(form)
            compare(chipsFound.map(c => c.text), ["Personal", "Work", "Ideas", "Other", "Travel"])
            verify(chipsFound[0].selected)
            // The last chip is past the right edge: reach it from the keyboard.
            chipsFound[4].forceActiveFocus()
            keyClick(Qt.Key_Space)
            verify(chipsFound[4].selected)
            verify(!chipsFound[0].selected)
            form.title = "Rome"
            form.content = "tickets"
            form.save()
            verify(Categories.equal(store.notes[0].category, travel))
        }

        function test_cancelKeepsNothing() {
            const form = makeForm()
            form.title = "draft"
            form.content = "text"
            Helpers.waitForLayout(testCase)
            mouseClick(button(form, "Cancel"))
            compare(dismissSpy.count, 1)
            compare(store.noteCount, 0)
            compare(TestSupport.storedNotes().length, 0)
            const again = makeForm()
            compare(again.title, "")
            compare(again.content, "")
            verify(Categories.equal(again.category, Categories.personal))
        }

        function test_textsFollowLanguage_data() {
            return [
                { tag: "ru", code: "ru", title: "Новая заметка", save: "Сохранить", cancel: "Отмена" },
                { tag: "zh", code: "zh", title: "新笔记", save: "保存", cancel: "取消" },
            ]
        }

        function test_textsFollowLanguage(data) {
            TestSupport.setLanguage(data.code)
            const form = makeForm()
            verify(button(form, data.save))
            verify(button(form, data.cancel))
        }

        function chooserOf(form) {
            let found = null
            const walk = it => {
                if (!found && it.hasOwnProperty("glowRoom") && it.hasOwnProperty("contentX"))
                    found = it
                for (let i = 0; i < it.children.length; ++i)
                    walk(it.children[i])
            }
            walk(form)
            return found
        }

        function fade(form, name) {
            let found = null
            const walk = it => {
                if (it.objectName === name)
                    found = it
                for (let i = 0; i < it.children.length; ++i)
                    walk(it.children[i])
            }
            walk(form)
            return found
        }

        // Whether some chip lies (partly) past the chooser's left or right edge.
        function chipsBeyond(chooser) {
            const out = { left: false, right: false }
            const walk = it => {
                if (it.hasOwnProperty("picked") && it.hasOwnProperty("category")) {
                    const left = it.mapToItem(chooser, 0, 0).x
                    if (left < -0.5)
                        out.left = true
                    if (left + it.width > chooser.width + 0.5)
                        out.right = true
                }
                for (let i = 0; i < it.children.length; ++i)
                    walk(it.children[i])
            }
            walk(chooser)
            return out
        }

        // An edge of the chip row fades exactly while chips lie past it, in every language.
        function test_edgeFades_data() {
            const rows = []
            for (const code of ["en", "ru", "zh"]) {
                rows.push({ tag: code + ", built-in chips only", code: code, custom: 0 })
                rows.push({ tag: code + ", with custom chips", code: code, custom: 3 })
            }
            return rows
        }

        function test_edgeFades(data) {
            TestSupport.setLanguage(data.code)
            for (let i = 0; i < data.custom; ++i)
                store.addCategory(Categories.custom("Custom " + i, "leaf", "#228833"))
            const form = makeForm()
            const chooser = chooserOf(form)
            const leading = fade(form, "leadingFade")
            const trailing = fade(form, "trailingFade")
            let beyond = chipsBeyond(chooser)
            verify(!beyond.left)
            if (data.custom > 0)
                verify(beyond.right, "custom chips make the row scroll at 390 px")
            tryCompare(trailing, "visible", beyond.right, 10000)
            tryCompare(leading, "visible", false, 10000)
            if (!beyond.right)
                return
            chooser.contentX = chooser.contentWidth - chooser.width
            beyond = chipsBeyond(chooser)
            verify(beyond.left)
            verify(!beyond.right)
            tryCompare(leading, "visible", true, 10000)
            tryCompare(trailing, "visible", false, 10000)
            // The fades cover the chips' band and leave taps to the chips.
            compare(leading.height, chooser.height - 2 * chooser.glowRoom)
        }

        // A row whose built-in chips exactly fill it shows no fade; one more chip brings
        // the trailing fade, though no chip shows cut off at the edge.
        function test_exactlyFilledRowHintsAtMore() {
            TestSupport.setLanguage("zh")
            const form = createTemporaryObject(sizedFormComponent, window, { width: window.width })
            Helpers.waitForLayout(testCase)
            let chooser = chooserOf(form)
            form.width += chooser.contentWidth - chooser.width
            Helpers.waitForLayout(testCase)
            compare(chooser.width, chooser.contentWidth)
            compare(fade(form, "trailingFade").visible, false)
            compare(fade(form, "leadingFade").visible, false)
            store.addCategory(Categories.custom("More", "leaf", "#228833"))
            Helpers.waitForLayout(testCase)
            verify(chipsBeyond(chooser).right)
            tryCompare(fade(form, "trailingFade"), "visible", true, 10000)
        }
    }
}
