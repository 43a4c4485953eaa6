import QtQuick
import QtTest
import Plovi
import PloviTest
import "../qmlshared/TestHelpers.js" as Helpers

// The keyboard shortcuts of a desktop app: new note, new category, find (Escape clears the
// search), save in a form, Escape closes a sheet, quit; and the menu shows its entries' keys.
Item {
    id: window
    width: 390
    height: 844

    Component {
        id: homeComponent
        ContentView { anchors.fill: parent }
    }

    Component {
        id: mainComponent
        Main {}
    }

    TestCase {
        id: testCase
        name: "Shortcuts"
        when: windowShown

        function init() {
            TestSupport.resetDefaults(false)
            // Shortcuts answer in the window that has the keyboard: this one (the quit test
            // opens a window of its own).
            window.Window.window.requestActivate()
            tryVerify(() => window.Window.active, 10000, "the test window has the keyboard")
        }

        function makeHome() {
            const home = createTemporaryObject(homeComponent, window)
            verify(home)
            // The home screen has the keyboard, as it has in the app's window.
            home.forceActiveFocus()
            return home
        }

        // The three sheets, in declaration order: add note, add category, note detail.
        function sheets(home) {
            return Helpers.findAll(home, it => it.hasOwnProperty("topGap"))
        }

        function searchField(home) {
            return Helpers.findAll(home, it => it.objectName === "searchField")[0]
        }

        function test_newNote() {
            const home = makeHome()
            keyClick(Qt.Key_N, Qt.ControlModifier)
            compare(home.isAddingNote, true)
            compare(home.isAddingCategory, false)
            // Not again while the sheet is open: the form keeps what is typed.
            keyClick("a")
            keyClick(Qt.Key_N, Qt.ControlModifier)
            compare(sheets(home)[0].contentItem.title, "a")
        }

        function test_newCategory() {
            const home = makeHome()
            keyClick(Qt.Key_N, Qt.ControlModifier | Qt.ShiftModifier)
            compare(home.isAddingCategory, true)
            compare(home.isAddingNote, false)
        }

        function test_findFocusesSearchAndEscapeClearsIt() {
            const home = makeHome()
            const field = searchField(home)
            verify(field)
            verify(!field.activeFocus)
            keyClick(Qt.Key_F, Qt.ControlModifier)
            verify(field.activeFocus)
            keyClick("w")
            keyClick("o")
            compare(home.searchQuery, "wo")
            keyClick(Qt.Key_Escape)
            compare(home.searchQuery, "")
            compare(field.text, "")
            // Find again selects what is there, so typing replaces it.
            keyClick("x")
            keyClick(Qt.Key_F, Qt.ControlModifier)
            keyClick("y")
            compare(home.searchQuery, "y")
        }

        function test_saveInForm_data() {
            return [
                { tag: "note, Ctrl+S", form: "note", key: Qt.Key_S },
                { tag: "note, Ctrl+Return", form: "note", key: Qt.Key_Return },
                { tag: "category, Ctrl+S", form: "category", key: Qt.Key_S },
                { tag: "category, Ctrl+Return", form: "category", key: Qt.Key_Return },
            ]
        }

        function test_saveInForm(data) {
            const home = makeHome()
            const isNote = data.form === "note"
            keyClick(Qt.Key_N, isNote ? Qt.ControlModifier : Qt.ControlModifier | Qt.ShiftModifier)
            const sheet = sheets(home)[isNote ? 0 : 1]
            const form = sheet.contentItem
            verify(form)
            // Save is not enabled yet: the key does nothing.
            keyClick("T")
            keyClick(data.key, Qt.ControlModifier)
            compare(sheet.open, true)
            keyClick(Qt.Key_Tab)
            keyClick("b")
            compare(form.canSave, true)
            keyClick(data.key, Qt.ControlModifier)
            compare(sheet.open, false)
            if (isNote) {
                const notes = TestSupport.storedNotes()
                compare(notes.length, 1)
                compare(notes[0].title, "T")
                compare(notes[0].content, "b")
            } else {
                const categories = TestSupport.storedCategories()
                compare(categories.length, 5)
                compare(categories[4].name, "T")
                compare(categories[4].icon, "b")
            }
            // Once closed, the key saves nothing more.
            keyClick(data.key, Qt.ControlModifier)
            compare(isNote ? TestSupport.storedNotes().length : TestSupport.storedCategories().length,
                    isNote ? 1 : 5)
        }

        // On an open note the save keys are Done while it is edited: the edit is stored and
        // the note stays open, read-only; while it is read they do nothing.
        function test_saveWhileEditingANote_data() {
            return [
                { tag: "Ctrl+S", key: Qt.Key_S },
                { tag: "Ctrl+Return", key: Qt.Key_Return },
            ]
        }

        function test_saveWhileEditingANote(data) {
            const writer = TestSupport.newStore()
            writer.addNote("Kept", "body", Categories.work)
            const home = makeHome()
            home.selectedNote = home.filteredNotes.get(0)
            const sheet = sheets(home)[2]
            const form = sheet.contentItem
            verify(form)
            keyClick(data.key, Qt.ControlModifier)
            compare(form.isEditing, false)
            compare(sheet.open, true)
            form.edit()
            keyClick(Qt.Key_End)
            keyClick("!")
            keyClick(data.key, Qt.ControlModifier)
            compare(form.isEditing, false)
            compare(sheet.open, true)
            compare(TestSupport.storedNotes()[0].title, "Kept!")
        }

        function test_escapeClosesSheet_data() {
            return [
                { tag: "add note", sheet: 0 },
                { tag: "add category", sheet: 1 },
                { tag: "note detail", sheet: 2 },
            ]
        }

        function test_escapeClosesSheet(data) {
            const writer = TestSupport.newStore()
            writer.addNote("Kept", "body", Categories.work)
            const home = makeHome()
            if (data.sheet === 0)
                home.isAddingNote = true
            else if (data.sheet === 1)
                home.isAddingCategory = true
            else
                home.selectedNote = home.filteredNotes.get(0)
            const sheet = sheets(home)[data.sheet]
            compare(sheet.open, true)
            keyClick(Qt.Key_Escape)
            compare(sheet.open, false)
            tryCompare(sheet, "visible", false, 10000, "the sheet has slid away")
        }

        function test_menuShowsShortcuts() {
            const home = makeHome()
            const menu = Helpers.findAll(home, it => it.hasOwnProperty("entries"))[0]
            verify(menu)
            // Recently Deleted and Restore from Backup have no shortcut of their own.
            compare(menu.entries.map(e => e.shortcut),
                    ["Ctrl+N", "Ctrl+Shift+N", undefined, "Ctrl+E", "Ctrl+I", undefined])
            mouseClick(menu)
            tryVerify(() => Helpers.findAll(window.Window.contentItem, it => it.objectName === "shortcutText"
                                            && it.visible && it.text === "Ctrl+Shift+N").length === 1,
                      10000, "the menu shows its entries' shortcuts")
            keyClick(Qt.Key_Escape)
        }

        function test_quitClosesTheWindow() {
            const main = createTemporaryObject(mainComponent, testCase)
            verify(main)
            tryCompare(main, "visible", true)
            main.requestActivate()
            tryCompare(main, "active", true, 10000, "the app's window has the keyboard")
            keyClick(Qt.Key_Q, Qt.ControlModifier)
            tryCompare(main, "visible", false, 10000, "the window has closed")
        }
    }
}
