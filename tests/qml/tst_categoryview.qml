import QtQuick
import QtTest
import Plovi
import PloviTest
import "../qmlshared/TestHelpers.js" as Helpers

// The rows of category chips (the home filter and the add-note chooser) with ten thousand
// categories: only the chips near the screen exist, and the keyboard still reaches every one.
Item {
    id: window
    width: 390
    height: 844

    Component {
        id: homeComponent
        ContentView { anchors.fill: parent }
    }

    Component {
        id: formComponent
        AddNoteView { anchors.fill: parent; noteStore: formStore }
    }

    readonly property NoteStore formStore: AppData.noteStore

    TestCase {
        id: testCase
        name: "CategoryView"
        when: windowShown

        readonly property int categoryCount: 10000
        // Far fewer than the categories: what one screen of chips and the list's margins hold.
        readonly property int chipBound: 60

        function init() {
            TestSupport.resetDefaults(false)
        }

        // The four built-in categories, then `count` custom ones named "Custom 0", "Custom 1", ...,
        // written straight into the settings file as one stored list.
        function storeCategories(count) {
            const parts = ['{"personal":{}}', '{"work":{}}', '{"ideas":{}}', '{"other":{}}']
            for (let i = 0; i < count; ++i) {
                const id = "00000000-0000-4000-8000-" + ("000000000000" + i.toString(16)).slice(-12)
                parts.push('{"custom":{"_0":{"id":"' + id + '","name":"Custom ' + i
                           + '","icon":"leaf","color":"#228833"}}}')
            }
            TestSupport.storeRaw("categories", 0, "[" + parts.join(",") + "]")
        }

        function focused() { return window.Window.activeFocusItem }
        function rowOf(screen) {
            return Helpers.findAll(screen, it => it.hasOwnProperty("focusChip") && it.hasOwnProperty("ensureVisible"))[0]
        }
        function chipsOf(row) { return Helpers.findAll(row, it => it.isChip === true) }
        // Whether `item` shows whole inside the row's visible part.
        function shownIn(row, item) {
            const left = item.mapToItem(row, 0, 0).x
            return left >= -0.5 && left + item.width <= row.width + 0.5
        }

        function makeScreen(home) {
            if (home)
                return createTemporaryObject(homeComponent, window)
            formStore.loadNotes()
            formStore.loadCategories()
            return createTemporaryObject(formComponent, window)
        }

        function test_manyCategories_data() {
            return [
                { tag: "home filter", home: true, first: "All", selected: "All" },
                { tag: "add-note chooser", home: false, first: "Personal", selected: "Personal" },
            ]
        }

        function test_manyCategories(data) {
            storeCategories(categoryCount)
            const screen = makeScreen(data.home)
            verify(screen)
            let row = null
            tryVerify(() => (row = rowOf(screen)) && row.count === categoryCount + 4 + (data.home ? 1 : 0),
                      10000, "the row holds every category")
            tryVerify(() => chipsOf(row).length > 0, 10000, "chips are made")
            verify(chipsOf(row).length < chipBound, chipsOf(row).length + " chips made")

            const selected = chipsOf(row).find(c => c.text === data.selected)
            verify(selected.checked)
            selected.forceActiveFocus(Qt.TabFocusReason)

            // End: the last chip, made, scrolled whole into view and focused.
            keyClick(Qt.Key_End)
            compare(focused().text, "Custom " + (categoryCount - 1))
            verify(focused().visualFocus)
            tryVerify(() => shownIn(row, focused()), 5000, "the last chip is scrolled into view")
            verify(chipsOf(row).length < chipBound, chipsOf(row).length + " chips made at the end")
            keyClick(Qt.Key_Left)
            compare(focused().text, "Custom " + (categoryCount - 2))
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Right) // past the end: stays
            compare(focused().text, "Custom " + (categoryCount - 1))

            // Space chooses it; it stays the row's Tab stop however far the row scrolls away.
            keyClick(Qt.Key_Space)
            const chosen = focused()
            verify(chosen.checked)
            if (data.home)
                compare(screen.selectedCategory.name, "Custom " + (categoryCount - 1))
            else
                compare(screen.category.name, "Custom " + (categoryCount - 1))
            keyClick(Qt.Key_Home)
            compare(focused().text, data.first)
            tryVerify(() => shownIn(row, focused()), 5000, "the first chip is scrolled into view")
            verify(chipsOf(row).length < chipBound, chipsOf(row).length + " chips made back at the start")
            verify(!focused().checked)
            keyClick(Qt.Key_Right)
            compare(focused().text, data.home ? "Personal" : "Work")

            // Tab from before the row lands on the chosen chip, brought back into view.
            const before = data.home ? Helpers.findAll(screen, it => it.objectName === "searchField")[0]
                                     : Helpers.findAll(screen, it => it.hasOwnProperty("placeholderText")
                                                                     && it.placeholderText === "Content")[0]
            before.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Tab)
            compare(focused().text, "Custom " + (categoryCount - 1))
            verify(focused().checked)
            tryVerify(() => shownIn(row, focused()), 5000, "the chosen chip is scrolled into view")
        }

        // A category added while the row shows becomes its last chip, reachable by End.
        function test_addedCategoryIsLast() {
            storeCategories(200)
            const home = makeScreen(true)
            let row = null
            tryVerify(() => (row = rowOf(home)) && row.count === 205, 10000, "the row holds every category")
            home.noteStore.addCategory(Categories.custom("Garden", "leaf.fill", "#228833"))
            tryCompare(row, "count", 206, 10000)
            const all = chipsOf(row).find(c => c.text === "All" && c.checked)
            verify(all)
            all.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_End)
            compare(focused().text, "Garden")
            compare(focused().symbol, "leaf.fill")
        }
    }
}
