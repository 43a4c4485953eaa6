import QtQuick
import QtTest
import Plovi
import PloviTest
import "../qmlshared/TestHelpers.js" as Helpers

Item {
    id: window
    width: 390
    height: 100

    Component {
        id: barComponent
        SearchBar { width: window.width }
    }

    TestCase {
        id: testCase
        name: "SearchBar"
        when: windowShown

        function init() { TestSupport.resetDefaults(false) }

        function parts(bar) {
            let field = null, clear = null
            const walk = it => {
                if (it.hasOwnProperty("placeholderText"))
                    field = it
                if (it.hasOwnProperty("accessibleName") && it.accessibleName === "Clear search")
                    clear = it
                for (let i = 0; i < it.children.length; ++i)
                    walk(it.children[i])
            }
            walk(bar)
            return { field: field, clear: clear }
        }

        function test_clearButton_data() {
            return [
                { tag: "empty: field only", typed: "", clearShown: false },
                { tag: "one character", typed: "a", clearShown: true },
                { tag: "spaces only are not empty", typed: "   ", clearShown: true },
            ]
        }

        function test_clearButton(data) {
            const bar = createTemporaryObject(barComponent, window)
            Helpers.waitForLayout(testCase)
            const p = parts(bar)
            p.field.forceActiveFocus()
            for (const ch of data.typed)
                keyClick(ch)
            compare(bar.text, data.typed)
            compare(p.clear.visible, data.clearShown)
            if (data.clearShown) {
                Helpers.waitForLayout(testCase)
                mouseClick(p.clear)
                compare(bar.text, "")
                compare(p.field.text, "")
                verify(!p.clear.visible)
            }
        }

        function test_parentWritesShow() {
            const bar = createTemporaryObject(barComponent, window)
            bar.text = "from parent"
            compare(parts(bar).field.text, "from parent")
            verify(parts(bar).clear.visible)
        }

        function test_placeholderFollowsLanguage_data() {
            return [
                { tag: "en", code: "en", text: "Search" },
                { tag: "ru", code: "ru", text: "Поиск" },
                { tag: "zh", code: "zh", text: "搜索" },
            ]
        }

        function test_placeholderFollowsLanguage(data) {
            const bar = createTemporaryObject(barComponent, window)
            TestSupport.setLanguage(data.code)
            compare(parts(bar).field.placeholderText, data.text)
            compare(parts(bar).field.Accessible.name, data.text)
        }
    }
}
