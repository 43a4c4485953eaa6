import QtQuick
import QtTest
import Plovi
import PloviTest

Item {
    id: window
    width: 390
    height: 800

    Component {
        id: formComponent
        AddCategoryView { anchors.fill: parent; noteStore: store }
    }

    NoteStore { id: store }

    SignalSpy { id: dismissSpy; signalName: "dismissRequested" }

    TestCase {
        name: "AddCategoryView"
        when: windowShown

        function init() {
            TestSupport.resetDefaults(false)
            store.loadCategories()
            dismissSpy.clear()
        }

        // True while an item under `item` waits for its layout pass.
        function layoutPending(item) {
            if (isPolishScheduled(item))
                return true
            for (let i = 0; i < item.children.length; ++i) {
                if (layoutPending(item.children[i]))
                    return true
            }
            return false
        }

        // Waits until everything in the window has been laid out, as it is once a user sees it.
        function waitForLayout() {
            tryVerify(() => !layoutPending(window.Window.contentItem), 10000, "layout done")
        }

        function makeForm() {
            const form = createTemporaryObject(formComponent, window)
            dismissSpy.target = form
            waitForLayout()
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
            waitForLayout()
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
            waitForLayout()
            mouseClick(cancel)
            compare(dismissSpy.count, 2)
            compare(store.categories.length, 4)
            const again = makeForm()
            compare(again.name, "")
            compare(again.icon, "")
            compare(String(again.color), String(Categories.standardBlue))
        }
    }
}
