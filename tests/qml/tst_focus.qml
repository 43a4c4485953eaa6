import QtQuick
import QtTest
import Plovi
import PloviTest
import "../qmlshared/TestHelpers.js" as Helpers

// The home screen by keyboard alone: where Tab goes, arrows in the chip row and the list,
// and where the keyboard lands after the menu, a sheet, a delete or a cleared search; focus
// rings only while the user is on the keyboard.
Item {
    id: window
    width: 390
    height: 600

    Component {
        id: homeComponent
        ContentView { anchors.fill: parent }
    }

    TestCase {
        id: testCase
        name: "Focus"
        when: windowShown

        function init() {
            TestSupport.resetDefaults(false)
            // The keyboard, as at a start before any press.
            InputMode.keyboard = true
        }

        function cleanup() {
            Theme.forcedScheme = ""
        }

        // Personal and work notes in turn: "Note 0" (personal), "Note 1" (work), ...
        function storeNotes(count) {
            const writer = TestSupport.newStore()
            for (let i = 0; i < count; ++i)
                writer.addNote("Note " + i, "Body " + i, i % 2 ? Categories.work : Categories.personal)
        }

        function focused() { return window.Window.activeFocusItem }
        function isCard(it) { return it !== null && it.hasOwnProperty("withAnimation") && it.hasOwnProperty("note") }
        function focusedCardTitle() {
            const it = focused()
            return isCard(it) ? it.note.title : ""
        }
        function card(home, title) {
            return Helpers.findAll(home, it => isCard(it) && it.note && it.note.title === title && it.visible)[0]
        }
        function trashOf(c) {
            return Helpers.findAll(c, it => it.hasOwnProperty("accessibleName") && it.accessibleName.startsWith("Delete note"))[0]
        }
        function chip(home, text) {
            return Helpers.findAll(home, it => it.isChip === true && it.text === text)[0]
        }
        function searchField(home) { return Helpers.findAll(home, it => it.objectName === "searchField")[0] }
        // Whether the focus ring of `item` (a button, or the search field's box) shows.
        function ringShows(item) {
            // Its own ring, or one drawn beside it (a chip's, the search field's).
            const rings = Helpers.findAll(item.parent, it => it.objectName === "focusRing"
                                          && (it.parent === item || it.parent === item.parent))
            return rings.some(ring => ring.visible)
        }
        function menuButton(home) { return Helpers.findAll(home, it => it.hasOwnProperty("entries"))[0] }

        // Whether the list has `count` rows and they sit in the item tree in list order (Tab and assistive
        // technology follow the tree).
        function rowsInOrder(home, count) {
            const list = Helpers.findAll(home, it => it.hasOwnProperty("focusCard"))[0]
            const indexes = Array.from(list.contentItem.children).filter(it => it.hasOwnProperty("placeIndex") && it.index >= 0)
                                                     .map(it => it.index)
            return indexes.length === count && indexes.every((v, i) => i === 0 || indexes[i - 1] < v)
        }

        function makeHome() {
            const home = createTemporaryObject(homeComponent, window)
            verify(home)
            tryVerify(() => card(home, "Note 0") !== undefined, 10000, "the cards are shown")
            return home
        }

        // Whether `item` lies wholly inside the window, where the user can see it.
        function onScreen(item) {
            const p = item.mapToItem(window, 0, 0)
            return p.y >= 0 && p.y + item.height <= window.height
        }

        function test_chipRowIsOneTabStopThenTheFirstCard() {
            storeNotes(5)
            const home = makeHome()
            searchField(home).forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Tab)
            compare(focused(), chip(home, "All"))
            verify(focused().visualFocus)
            // Arrows move between chips; Space chooses the focused one.
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Right)
            compare(focused(), chip(home, "Work"))
            keyClick(Qt.Key_Left)
            compare(focused(), chip(home, "Personal"))
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Space)
            verify(Categories.equal(home.selectedCategory, Categories.work))
            verify(chip(home, "Work").checked)
            verify(!chip(home, "All").checked)
            // One Tab leaves the row, onto the first card shown.
            keyClick(Qt.Key_Tab)
            tryVerify(() => focusedCardTitle() === "Note 1", 5000, "focus on the first card shown")
            verify(focused().visualFocus)
            // Back to all notes: Tab from the row goes to the top card again, not a stale one.
            chip(home, "All").forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Return)
            tryVerify(() => home.filteredNotes.count === 5)
            // The list puts its rows back in list order before the next key is read.
            tryVerify(() => rowsInOrder(home, 5), 5000, "rows in list order")
            // Tab goes back to the card the keyboard was on, in its new place.
            chip(home, "All").forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Tab)
            compare(focusedCardTitle(), "Note 1")
        }

        // The list is one Tab stop: Tab enters it at the current card (the first, or the one
        // the keyboard was on last) and the next Tab leaves it; a card's delete button is no
        // stop of its own.
        function test_listIsOneTabStop_data() {
            return [
                { tag: "from the chips to the first card", start: -1, keys: [Qt.Key_Tab], title: "Note 0" },
                { tag: "tab leaves the list", start: 0, keys: [Qt.Key_Tab], title: "" },
                { tag: "back into the list at the card last used", start: 2, keys: [Qt.Key_Tab, Qt.Key_Backtab],
                  title: "Note 2" },
                { tag: "from the chips to the card last used", start: 2, keys: [Qt.Key_Backtab, Qt.Key_Tab],
                  title: "Note 2" },
            ]
        }

        function test_listIsOneTabStop(data) {
            storeNotes(4)
            const home = makeHome()
            const list = Helpers.findAll(home, it => it.hasOwnProperty("focusCard"))[0]
            if (data.start < 0)
                chip(home, "All").forceActiveFocus(Qt.TabFocusReason)
            else
                verify(list.focusCard(data.start))
            for (const key of data.keys)
                keyClick(key)
            if (data.title !== "") {
                compare(focusedCardTitle(), data.title)
                verify(ringShows(focused()))
            } else {
                verify(focused() !== null && !isCard(focused()), "out of the list")
                for (const c of Helpers.findAll(home, it => isCard(it) && it.visible))
                    verify(focused() !== trashOf(c), "not on a delete button")
            }
        }

        function test_arrowsMoveThroughTheList_data() {
            return [
                { tag: "down", start: 0, keys: [Qt.Key_Down], title: "Note 1" },
                { tag: "up at the top stays", start: 0, keys: [Qt.Key_Up], title: "Note 0" },
                { tag: "down at the end stays", start: 11, keys: [Qt.Key_Down], title: "Note 11" },
                { tag: "page down", start: 0, keys: [Qt.Key_PageDown], title: "" },
                { tag: "page down twice, page up", start: 0, keys: [Qt.Key_PageDown, Qt.Key_PageDown, Qt.Key_PageUp], title: "" },
                { tag: "many downs", start: 0, keys: Array(11).fill(Qt.Key_Down), title: "Note 11" },
            ]
        }

        function test_arrowsMoveThroughTheList(data) {
            storeNotes(12)
            const home = makeHome()
            const list = Helpers.findAll(home, it => it.hasOwnProperty("focusCard"))[0]
            verify(list.focusCard(data.start))
            for (const key of data.keys) {
                keyClick(key)
                // Never nowhere: a card has the keyboard, and it can be seen.
                verify(isCard(focused()), "focus on a card after key " + key)
                tryVerify(() => onScreen(focused()), 5000, "the focused card is scrolled into view")
            }
            if (data.title !== "")
                compare(focusedCardTitle(), data.title)
            else
                verify(focusedCardTitle() !== "Note " + data.start)
        }

        function test_menuGivesFocusBack_data() {
            return [
                { tag: "escape", how: "escape" },
                { tag: "the button again", how: "button" },
                { tag: "an entry, then its sheet closes", how: "entry" },
            ]
        }

        function test_menuGivesFocusBack(data) {
            storeNotes(2)
            const home = makeHome()
            const more = menuButton(home)
            more.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Return)
            tryVerify(() => more.isOpen && focused() !== null && focused().text === "Add Note", 5000,
                      "the menu's first entry has the keyboard")
            if (data.how === "escape") {
                keyClick(Qt.Key_Escape)
            } else if (data.how === "button") {
                more.clicked()
            } else {
                keyClick(Qt.Key_Return)
                verify(home.isAddingNote)
                tryVerify(() => !more.isOpen)
                // The sheet keeps the keyboard while the menu fades out.
                tryVerify(() => focused() !== null && focused().hasOwnProperty("placeholderText"), 5000,
                          "the form's first field has the keyboard")
                keyClick(Qt.Key_Escape)
                tryVerify(() => !home.isAddingNote)
            }
            tryVerify(() => focused() === more, 5000, "focus returned")
        }

        function test_sheetsGiveFocusBack_data() {
            return [
                { tag: "detail from a card", from: "card", open: "return", field: "selectedNote" },
                { tag: "add note from the search field", from: "search", open: "newNote", field: "isAddingNote" },
                { tag: "add category from a card", from: "card", open: "newCategory", field: "isAddingCategory" },
            ]
        }

        function test_sheetsGiveFocusBack(data) {
            storeNotes(3)
            const home = makeHome()
            const from = data.from === "card" ? card(home, "Note 1") : searchField(home)
            from.forceActiveFocus(Qt.TabFocusReason)
            if (data.open === "return")
                keyClick(Qt.Key_Return)
            else if (data.open === "newNote")
                keySequence(StandardKey.New)
            else
                keySequence("Ctrl+Shift+N")
            tryVerify(() => home[data.field] !== null && home[data.field] !== false)
            tryVerify(() => focused() !== from, 5000, "the sheet has the keyboard")
            keyClick(Qt.Key_Escape)
            tryVerify(() => home[data.field] === null || home[data.field] === false)
            tryVerify(() => focused() === from, 5000, "focus returned")
        }

        // Delete or Backspace on a card deletes its note (the notice offers Undo), as its
        // delete button does; the keyboard goes to the neighbour, with its ring when it was
        // the keyboard that deleted.
        function test_deleteGivesFocusToTheNeighbour_data() {
            return [
                { tag: "middle: the next one", count: 3, deleted: "Note 1", how: Qt.Key_Delete, next: "Note 2" },
                { tag: "last: the one above", count: 3, deleted: "Note 2", how: Qt.Key_Backspace, next: "Note 1" },
                { tag: "only one: the search field", count: 1, deleted: "Note 0", how: Qt.Key_Delete, next: "" },
                { tag: "the delete button clicked", count: 3, deleted: "Note 1", how: "mouse", next: "Note 2" },
            ]
        }

        function test_deleteGivesFocusToTheNeighbour(data) {
            storeNotes(data.count)
            const home = makeHome()
            const gone = card(home, data.deleted)
            if (data.how === "mouse") {
                const trash = trashOf(gone)
                waitForItemPolished(trash)
                mouseClick(trash)
            } else {
                const list = Helpers.findAll(home, it => it.hasOwnProperty("focusCard"))[0]
                verify(list.focusCard(Number(data.deleted.split(" ")[1])))
                keyClick(data.how)
            }
            tryCompare(home.noteStore, "noteCount", data.count - 1)
            verify(Helpers.findByName(home, "deletedNotice").offered, "Undo is offered")
            if (data.next !== "") {
                tryVerify(() => focusedCardTitle() === data.next, 5000, "focus on the neighbour")
                compare(ringShows(focused()), data.how !== "mouse")
            } else {
                tryVerify(() => focused() === searchField(home), 5000, "focus returned")
            }
        }

        function test_clearSearchGivesFocusToTheField() {
            storeNotes(3)
            const home = makeHome()
            const field = searchField(home)
            field.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_N)
            compare(home.searchQuery, "n")
            keyClick(Qt.Key_Tab)
            const clear = focused()
            compare(clear.accessibleName, "Clear search")
            keyClick(Qt.Key_Return)
            compare(home.searchQuery, "")
            tryVerify(() => focused() === field, 5000, "focus returned")
        }

        // Home opens with the keyboard in the search field, its ring shown while the user is
        // on the keyboard.
        function test_homeOpensWithTheSearchFieldFocused_data() {
            return [ { tag: "on the keyboard", keyboard: true }, { tag: "pointing", keyboard: false } ]
        }

        function test_homeOpensWithTheSearchFieldFocused(data) {
            storeNotes(2)
            InputMode.keyboard = data.keyboard
            const home = makeHome()
            tryVerify(() => focused() === searchField(home), 5000, "the search field has the keyboard")
            compare(ringShows(searchField(home)), data.keyboard)
            // Typing goes to the search.
            keyClick(Qt.Key_N)
            compare(home.searchQuery, "n")
            verify(ringShows(searchField(home)))
        }

        // A ring shows where the keyboard moved the focus, or where the user is on the
        // keyboard, never after a click: a chip chosen or a menu opened with the mouse.
        function test_ringsShowOnlyAfterKeyboardUse_data() {
            return [
                { tag: "chip clicked", how: "click chip", ring: false },
                { tag: "chip clicked, then an arrow", how: "click chip, arrow", ring: true },
                { tag: "menu opened with the mouse", how: "click menu", ring: false },
                { tag: "menu opened with Return", how: "return menu", ring: true },
            ]
        }

        function test_ringsShowOnlyAfterKeyboardUse(data) {
            storeNotes(2)
            const home = makeHome()
            const more = menuButton(home)
            if (data.how.startsWith("click chip")) {
                const work = chip(home, "Work")
                waitForItemPolished(work)
                mouseClick(work)
                tryVerify(() => focused() === work, 5000, "the clicked chip has the keyboard")
                if (data.how.endsWith("arrow")) {
                    keyClick(Qt.Key_Right)
                    compare(focused(), chip(home, "Ideas"))
                }
            } else {
                if (data.how === "click menu") {
                    waitForItemPolished(more)
                    mouseClick(more)
                } else {
                    more.forceActiveFocus(Qt.TabFocusReason)
                    keyClick(Qt.Key_Return)
                }
                tryVerify(() => more.isOpen && focused() !== null && focused().text === "Add Note", 5000,
                          "the menu's first entry has the keyboard")
            }
            compare(ringShows(focused()), data.ring)
            if (more.isOpen)
                keyClick(Qt.Key_Escape)
        }

        function test_focusRingScreenshots_data() {
            return [ { tag: "light", scheme: "light" }, { tag: "dark", scheme: "dark" } ]
        }

        // Pictures of the focus ring on a blue chip, a card and the chooser's first chip, to
        // be looked at; the checks only say the ring is drawn.
        function test_focusRingScreenshots(data) {
            Theme.forcedScheme = data.scheme
            storeNotes(3)
            const home = makeHome()
            const shoot = (target, name) => {
                target.forceActiveFocus(Qt.TabFocusReason)
                verify(ringShows(target), name + " shows its ring")
                waitForRendering(window)
                grabImage(window).save(TestSupport.screenshotDir + "/focus-" + name + "-" + data.scheme + ".png")
            }
            shoot(chip(home, "All"), "chip")
            shoot(card(home, "Note 0"), "card")
            home.isAddingNote = true
            let first = null
            tryVerify(() => {
                first = Helpers.findAll(window, it => it.isChip === true && it.text === "Personal" && it.checked
                                        && it.mapToItem(window, 0, 0).y > 100)[0]
                return first !== undefined && first !== null
            }, 5000, "the chooser is shown")
            tryVerify(() => first.mapToItem(window, 0, 0).y < window.height - 100, 5000, "the sheet has slid up")
            shoot(first, "chooser")
            home.isAddingNote = false
        }

        function test_dragOnAChipAtTheRowsEndChoosesNothing() {
            // Enough categories that the row scrolls; scrolled to its end, a drag on the last
            // chip cannot move the row any further.
            const writer = TestSupport.newStore()
            for (const name of ["Garden", "Travel", "Music", "Books", "Sport"])
                writer.addCategory(Categories.custom(name, "leaf", "green"))
            writer.addNote("Note 0", "Body", Categories.personal)
            const home = makeHome()
            const last = chip(home, "Sport")
            const row = Helpers.findAll(home, it => it.hasOwnProperty("contentX") && it.hasOwnProperty("ensureVisible"))[0]
            row.contentX = row.contentWidth - row.width
            verify(row.atXEnd)
            mouseDrag(last, last.width / 2, last.height / 2, -60, 0)
            tryVerify(() => !last.pressed)
            compare(home.selectedCategory, null)
            verify(!last.checked)
            // A tap still chooses.
            mouseClick(last)
            tryVerify(() => home.selectedCategory !== null && home.selectedCategory.name === "Sport")
        }
    }
}
