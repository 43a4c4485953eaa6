import QtQuick
import QtTest
import Plovi
import PloviTest
import "../qmlshared/TestHelpers.js" as Helpers

// The home screen: loading, the first-launch flag, search with category chips, sheets.
Item {
    id: window
    width: 390
    height: 844

    Component {
        id: homeComponent
        ContentView { anchors.fill: parent }
    }

    TestCase {
        id: testCase
        name: "ContentView"
        when: windowShown

        property var travel: Categories.custom("Travel", "airplane", "red")

        function init() {
            TestSupport.resetDefaults(false)
        }

        // Stores notes through a store of its own, as an earlier run would have.
        function storeNotes(notes, extraCategories) {
            const writer = TestSupport.newStore()
            for (const c of extraCategories || [])
                writer.addCategory(c)
            for (const n of notes)
                writer.addNote(n[0], n[1], n[2])
        }

        function makeHome() {
            const home = createTemporaryObject(homeComponent, window)
            verify(home)
            wait(0) // let replaced chips go
            Helpers.waitForLayout(testCase)
            return home
        }

        // True once `item` shows in full: nothing above it hidden, fading or scaling.
        function fullyShown(item) {
            for (let it = item; it; it = it.parent) {
                if (!it.visible || it.opacity !== 1 || it.scale !== 1)
                    return false
            }
            return true
        }

        // True once the list's rows have ended their insert, remove and move transitions.
        function rowsSettled(home) {
            if (home.isAnimatingRows || Helpers.layoutPending(testCase, home))
                return false
            const rows = Helpers.findAll(home, it => it.hasOwnProperty("slide") && it.hasOwnProperty("note")
                                                     && it.visible && it.opacity > 0)
            return rows.every(r => r.opacity === 1 && r.slide === 0)
        }

        function listedTitles(home) {
            const titles = []
            for (let i = 0; i < home.filteredNotes.count; ++i)
                titles.push(home.filteredNotes.get(i).title)
            return titles
        }

        function findChild(item, predicate) {
            if (!item)
                return null
            if (predicate(item))
                return item
            const kids = item.children
            for (let i = 0; i < kids.length; ++i) {
                const found = findChild(kids[i], predicate)
                if (found)
                    return found
            }
            if (item.contentItem && item.contentItem !== item && kids.indexOf(item.contentItem) < 0)
                return findChild(item.contentItem, predicate)
            return null
        }

        function chips(home) {
            // The "all" chip and the category chips, in row order.
            return Helpers.findAll(home, it => it.hasOwnProperty("glowColor") && it.hasOwnProperty("symbolColor")
                                              && it.visible)
                   .sort((a, b) => a.mapToItem(home, 0, 0).x - b.mapToItem(home, 0, 0).x)
        }

        // Scrolls the chip row, as a user's swipe would, until `chip` shows whole in the window.
        function scrollIntoView(chip) {
            let row = chip.parent
            while (row && row.contentX === undefined)
                row = row.parent
            const left = chip.mapToItem(row.contentItem, 0, 0).x
            row.contentX = Math.max(0, Math.min(row.contentWidth - row.width,
                                                left + chip.width + Theme.padding - row.width))
            const shown = chip.mapToItem(window, 0, 0)
            verify(shown.x >= 0 && shown.x + chip.width <= window.width, "the chip shows whole at " + shown.x)
        }

        function test_freshStart() {
            const home = makeHome()
            compare(home.filteredNotes.count, 0)
            const texts = chips(home).map(c => c.text)
            compare(texts, ["All", "Personal", "Work", "Ideas", "Other"])
            verify(chips(home)[0].selected)
            // Blue, darkened as far as its white label needs to read at 4.5:1.
            compare(String(chips(home)[0].fill), String(Theme.plateForWhiteText(Theme.blue)))
            verify(Theme.contrastRatio(Theme.white, chips(home)[0].fill) >= 4.5)
            compare(home.selectedCategory, null)
        }

        function test_chipsFollowLanguage_data() {
            return [
                { tag: "ru", code: "ru", texts: ["Все", "Личное", "Работа", "Идеи", "Другое"], badge: "Работа" },
                { tag: "zh", code: "zh", texts: ["全部", "个人", "工作", "想法", "其他"], badge: "工作" },
            ]
        }

        // Built-in names, the "all" chip and the badges follow a language change at once.
        function test_chipsFollowLanguage(data) {
            storeNotes([["Plan", "x", Categories.work]])
            const home = makeHome()
            TestSupport.setLanguage(data.code)
            compare(chips(home).map(c => c.text), data.texts)
            const badge = Helpers.findAll(home, it => it.hasOwnProperty("tint") && it.hasOwnProperty("category")
                                                     && it.Accessible.role === Accessible.StaticText)[0]
            compare(badge.Accessible.name, data.badge)
        }

        function test_loadsWhenShown() {
            const home = makeHome()
            compare(home.filteredNotes.count, 0)
            storeNotes([["Stored", "later", Categories.work]], [travel])
            home.visible = false
            home.visible = true
            compare(listedTitles(home), ["Stored"])
            compare(chips(home).length, 6)
        }

        // While a long list is still loading, a search or a category filter says how much of
        // it has been searched, in the selected language with its plural forms and number
        // format, above the notes found so far; once the whole list is in, the hint goes.
        function test_loadingHint_data() {
            return [
                { tag: "search", language: "en", count: 6000, query: "note 1", work: false,
                  expected: "Searching %1 of 6,000 notes…", listed: 1111 },
                { tag: "category chip, Russian, one", language: "ru", count: 6001, query: "", work: true,
                  expected: "Поиск: %1 из 6\u00a0001 заметки…", listed: 3000 },
                { tag: "search, Chinese", language: "zh", count: 6000, query: "NOTE", work: false,
                  expected: "正在搜索 6,000 条笔记中的 %1 条…", listed: 6000 },
                { tag: "nothing narrowed", language: "en", count: 6000, query: "", work: false,
                  expected: "", listed: 6000 },
            ]
        }

        function test_loadingHint(data) {
            TestSupport.storeManyNotes(data.count)
            TestSupport.setLanguage(data.language)
            // The first batch is in when the screen is made; the rest join from the event
            // loop, so nothing is missed until the first wait below.
            const home = createTemporaryObject(homeComponent, window)
            verify(home.noteStore.loading)
            home.searchQuery = data.query
            if (data.work)
                home.selectedCategory = Categories.work
            const hint = Helpers.findAll(home, it => it.objectName === "loadingHint")[0]
            verify(hint)
            const seen = []
            const record = function () {
                if (home.noteStore.loading)
                    seen.push({ shown: hint.visible, text: hint.text, loaded: home.noteStore.noteCount,
                                listed: home.filteredNotes.count })
            }
            home.noteStore.notesChanged.connect(record)
            tryVerify(() => !home.noteStore.loading, 30000, "the whole list loaded")
            home.noteStore.notesChanged.disconnect(record)

            verify(seen.length > 0, "batches joined while loading")
            const locale = Qt.locale(data.language)
            let listed = 0
            for (const s of seen) {
                compare(s.shown, data.expected !== "")
                if (s.shown)
                    compare(s.text, data.expected.arg(s.loaded.toLocaleString(locale, "f", 0)))
                // The notes found so far are listed, more as more arrive.
                verify(s.listed >= listed && s.listed <= data.listed)
                listed = s.listed
            }
            verify(!hint.visible)
            compare(home.filteredNotes.count, data.listed)
        }

        function test_filter_data() {
            return [
                { tag: "empty lists every note", query: "", category: null,
                  expected: ["Team meeting", "Lunch", "Milk", "Trip"] },
                { tag: "title or body, any case", query: "MEET", category: null,
                  expected: ["Team meeting", "Lunch"] },
                { tag: "one space is a search", query: " ", category: null,
                  expected: ["Team meeting", "Lunch"] },
                { tag: "chip and search together", query: "meet", category: "work",
                  expected: ["Team meeting"] },
                { tag: "custom chip", query: "", category: "travel", expected: ["Trip"] },
            ]
        }

        function test_filter(data) {
            const travelBlue = Categories.custom("Travel", "airplane", "blue")
            storeNotes([["Team meeting", "agenda", Categories.work],
                        ["Lunch", "meeting at noon", Categories.personal],
                        ["Milk", "buy", Categories.personal],
                        ["Trip", "pack", travel]], [travel, travelBlue])
            const home = makeHome()
            home.searchQuery = data.query
            const wanted = { "work": Categories.work, "travel": travel }[data.category]
            if (wanted) {
                const chip = chips(home).find(c => c.text === Theme.categoryName(wanted)
                                                   && String(c.symbolColor) === String(Theme.categoryColor(wanted)))
                verify(chip)
                scrollIntoView(chip)
                mouseClick(chip)
                verify(chip.selected)
            }
            compare(listedTitles(home), data.expected)
            // What is drawn matches once row transitions end: no card left behind.
            tryVerify(() => rowsSettled(home), 10000, "row transitions ended")
            const drawn = Helpers.findAll(home, it => it.hasOwnProperty("selectNote") && it.visible
                                                      && it.parent && it.parent.visible && it.parent.opacity > 0)
            compare(drawn.map(c => c.note.title).sort(), data.expected.slice().sort())
        }

        function test_chipTaps() {
            storeNotes([["A", "x", Categories.work], ["B", "x", Categories.ideas]])
            const home = makeHome()
            const work = chips(home)[2]
            compare(work.text, "Work")
            mouseClick(work)
            mouseClick(work)
            verify(work.selected)
            compare(listedTitles(home), ["A"])
            verify(!chips(home)[0].selected)
            mouseClick(chips(home)[0])
            compare(home.selectedCategory, null)
            compare(listedTitles(home), ["A", "B"])
            // Keyboard: Space on a focused chip selects it too.
            chips(home)[3].forceActiveFocus()
            keyClick(Qt.Key_Space)
            compare(listedTitles(home), ["B"])
        }

        function test_addCategoryBecomesLastChip() {
            const home = makeHome()
            home.isAddingCategory = true
            const sheet = Helpers.findAll(home, it => it.hasOwnProperty("topGap") && it.open)[0]
            verify(sheet)
            tryVerify(() => sheet.contentItem !== null, 10000)
            const form = sheet.contentItem
            form.name = "Garden"
            form.icon = "leaf.fill"
            form.save()
            compare(home.isAddingCategory, false)
            wait(0) // let replaced chips go
            Helpers.waitForLayout(testCase)
            const all = chips(home)
            compare(all.length, 6)
            compare(all[5].text, "Garden")
            compare(all[5].symbol, "leaf.fill")
        }

        function test_menuOpensSheets() {
            const home = makeHome()
            const menu = findChild(home, it => it.hasOwnProperty("entries"))
            verify(menu)
            compare(menu.Accessible.name, "More")
            compare(menu.entries.map(e => e.text), ["Add Note", "Add Category", "Recently Deleted",
                                                    "Export…", "Import…", "Restore from Backup…"])
            compare(menu.entries.map(e => e.symbol), ["plus", "folder.badge.plus", "trash",
                                                      "square.and.arrow.up", "square.and.arrow.down",
                                                      "clock.arrow.circlepath"])
            mouseClick(menu)
            // The popup lives in the window's overlay; it is clicked once it has opened.
            let addNote = null
            tryVerify(() => {
                addNote = Helpers.findAll(window.Window.contentItem, it => it.text === "Add Note"
                                          && it.hasOwnProperty("focusRadius"))[0]
                return addNote && fullyShown(addNote)
            }, 10000, "the menu has opened")
            Helpers.waitForLayout(testCase)
            mouseClick(addNote)
            compare(home.isAddingNote, true)
            // Tab stays in the sheet: the home screen behind takes no focus.
            for (let i = 0; i < 8; ++i) {
                keyClick(Qt.Key_Tab)
                verify(!menu.activeFocus)
            }
            keyClick(Qt.Key_Escape)
            compare(home.isAddingNote, false)

            menu.entries[1].action()
            compare(home.isAddingCategory, true)
            keyClick(Qt.Key_Escape)
            compare(home.isAddingCategory, false)

            menu.entries[2].action()
            compare(home.isShowingRecentlyDeleted, true)
            keyClick(Qt.Key_Escape)
            compare(home.isShowingRecentlyDeleted, false)
        }

        function test_cardOpensDetailAgainAfterClosing() {
            storeNotes([["Only", "body", Categories.ideas], ["Second", "two", Categories.work]])
            const home = makeHome()
            const cards = Helpers.findAll(home, it => it.hasOwnProperty("selectNote") && it.visible)
            const card = cards.find(c => c.note.title === "Only")
            const second = cards.find(c => c.note.title === "Second")
            // The third sheet, in declaration order, is the detail sheet.
            const sheet = Helpers.findAll(home, it => it.hasOwnProperty("topGap"))[2]
            mouseClick(card, 20, 20)
            verify(home.selectedNote !== null)
            compare(home.selectedNote.title, "Only")
            compare(sheet.contentItem.title, "Only")
            keyClick(Qt.Key_Escape) // as a swipe down
            compare(home.selectedNote, null)
            // The closing sheet keeps showing its note while it slides away.
            compare(sheet.contentItem.title, "Only")
            compare(sheet.contentItem.note.title, "Only")
            tryCompare(sheet, "visible", false, 10000, "the sheet has slid away")
            mouseClick(second, 20, 20)
            compare(home.selectedNote.title, "Second")
            compare(sheet.contentItem.title, "Second")
            keyClick(Qt.Key_Escape)
            tryCompare(sheet, "visible", false, 10000, "the sheet has slid away")
            mouseClick(card, 20, 20)
            compare(home.selectedNote.title, "Only")
            compare(sheet.contentItem.title, "Only")
        }

        function test_swipeDownClosesSheet() {
            const home = makeHome()
            home.isAddingNote = true
            const sheet = Helpers.findAll(home, it => it.hasOwnProperty("topGap") && it.open)[0]
            tryVerify(() => sheet.contentItem && sheet.contentItem.mapToItem(sheet, 0, 0).y === sheet.topGap,
                      10000, "the sheet has slid up")
            Helpers.waitForLayout(testCase)
            mouseDrag(sheet, sheet.width / 2, sheet.topGap + 20, 0, 400, Qt.LeftButton, Qt.NoModifier, 20)
            tryCompare(home, "isAddingNote", false, 10000)
        }

        // The list's visible rows, top to bottom, as drawn.
        function drawnRows(home) {
            const list = Helpers.findAll(home, it => it.objectName === "noteList")[0]
            return Helpers.findAll(list.contentItem, it => it.hasOwnProperty("slide") && it.hasOwnProperty("note")
                                                         && it.visible && it.opacity > 0)
                   .sort((a, b) => a.y - b.y)
        }

        // A chip and then "All" again: once the rows settle, each starts below the one before
        // it, with the gap between cards kept, and no row is still translated or faded.
        function test_rowsKeepTheirPlacesAfterAChipRoundTrip_data() {
            return [{ tag: "after the rows settle", settle: true },
                    { tag: "while the rows still move", settle: false }]
        }

        function test_rowsKeepTheirPlacesAfterAChipRoundTrip(data) {
            const longBody = "A body long enough to wrap onto a second line of the card, and then some more words."
            storeNotes([["One", longBody, Categories.personal], ["Two", "b", Categories.work],
                        ["Three", longBody, Categories.ideas], ["Four", longBody, Categories.work],
                        ["Five", "e", Categories.other]])
            const home = makeHome()
            const all = chips(home)[0]
            const work = chips(home).find(c => c.text === "Work")

            mouseClick(work)
            compare(listedTitles(home), ["Two", "Four"])
            if (data.settle)
                tryVerify(() => rowsSettled(home), 10000, "rows settled after Work")
            mouseClick(all)
            tryVerify(() => rowsSettled(home), 10000, "rows settled after All")
            tryVerify(() => drawnRows(home).length === 5, 10000, "five rows drawn")
            const rows = drawnRows(home)
            compare(rows.map(r => r.note.title), ["One", "Two", "Three", "Four", "Five"])
            for (let i = 1; i < rows.length; ++i) {
                verify(rows[i].y >= rows[i - 1].y + rows[i - 1].height,
                       rows[i].note.title + " starts at " + rows[i].y + ", below " + rows[i - 1].note.title
                       + " at " + rows[i - 1].y + " + " + rows[i - 1].height)
            }
        }

        // While a chip's filter animates, the rows that leave are drawn under those that stay.
        function test_leavingRowsPassUnderStayingRows() {
            storeNotes([["One", "a", Categories.personal], ["Two", "b", Categories.work],
                        ["Three", "c", Categories.ideas], ["Four", "d", Categories.work]])
            const home = makeHome()
            mouseClick(chips(home).find(c => c.text === "Work"))
            const leaving = () => drawnRows(home).filter(r => r.note.title !== "Two" && r.note.title !== "Four" && r.opacity < 1)
            tryVerify(() => leaving().length > 0, 10000, "rows are leaving")
            const staying = drawnRows(home).filter(r => r.note.title === "Two" || r.note.title === "Four")
            compare(staying.length, 2)
            for (const gone of leaving()) {
                for (const kept of staying)
                    verify(gone.z < kept.z, gone.note.title + " (z " + gone.z + ") under " + kept.note.title + " (z " + kept.z + ")")
            }
            tryVerify(() => rowsSettled(home), 10000, "rows settled")
        }

        function test_undoDelete_data() {
            return [{ tag: "Undo button", how: "button" },
                    { tag: "Undo shortcut", how: "shortcut" },
                    { tag: "accessible press", how: "press" }]
        }

        // Undo after a delete puts the note back at its old position with its id, texts and
        // category, and saves.
        function test_undoDelete(data) {
            storeNotes([["One", "1", Categories.work], ["Two", "body two", Categories.ideas],
                        ["Three", "3", Categories.personal]])
            const home = makeHome()
            const notice = Helpers.findAll(home, it => it.objectName === "deletedNotice")[0]
            verify(!notice.visible)
            const before = TestSupport.storedNotes()
            const card = Helpers.findAll(home, it => it.hasOwnProperty("selectNote") && it.visible)
                         .find(c => c.note.title === "Two")
            mouseClick(Helpers.findAll(card, it => it.hasOwnProperty("symbol") && it.accessibleName !== undefined
                                                     && it.accessibleName.indexOf("Two") >= 0)[0])
            compare(TestSupport.storedNotes().map(n => n.title), ["One", "Three"])
            tryVerify(() => notice.visible && notice.opacity === 1, 10000, "the notice shows")
            const message = Helpers.findAll(notice, it => it.objectName === "deletedMessage")[0]
            compare(message.text, "Note deleted")
            const undo = Helpers.findAll(notice, it => it.objectName === "undoButton")[0]
            compare(undo.text, "Undo")
            if (data.how === "button")
                mouseClick(undo)
            else if (data.how === "shortcut")
                keySequence(StandardKey.Undo)
            else
                undo.Accessible.pressAction()
            compare(listedTitles(home), ["One", "Two", "Three"])
            const after = TestSupport.storedNotes()
            compare(after.length, 3)
            compare(after[1].id, before[1].id)
            compare(after[1].title, "Two")
            compare(after[1].content, "body two")
            compare(after[1].category, before[1].category)
            // The note that came back has the focus.
            tryVerify(() => { const f = home.Window.activeFocusItem
                              return f && f.note !== undefined && f.note.title === "Two" },
                      10000, "the restored card has the focus")
            tryVerify(() => !notice.visible, 10000, "the notice goes")
            tryVerify(() => rowsSettled(home), 10000, "rows settled")
        }

        function test_undoEnds_data() {
            return [{ tag: "after its time", how: "time" },
                    { tag: "at the next change", how: "add" }]
        }

        // The offer ends by itself or with the next change; the shortcut then does nothing.
        function test_undoEnds(data) {
            storeNotes([["One", "1", Categories.work], ["Two", "2", Categories.work]])
            const home = makeHome()
            const notice = Helpers.findAll(home, it => it.objectName === "deletedNotice")[0]
            if (data.how === "time")
                notice.timeout = 50
            const card = Helpers.findAll(home, it => it.hasOwnProperty("selectNote") && it.visible)
                         .find(c => c.note.title === "One")
            card.deleteNote()
            verify(notice.offered)
            if (data.how === "add")
                home.noteStore.addNote("Three", "3", Categories.ideas)
            tryVerify(() => !notice.offered && !notice.visible, 10000, "the offer ended")
            keySequence(StandardKey.Undo)
            const expected = data.how === "add" ? ["Two", "Three"] : ["Two"]
            compare(listedTitles(home), expected)
            compare(TestSupport.storedNotes().map(n => n.title), expected)
        }

        // The notice waits while the pointer or the keyboard is on it, and its time starts
        // again once let go; its Undo says its shortcut.
        function test_undoNoticeWaitsWhileHeld_data() {
            return [{ tag: "pointer over it", how: "hover" },
                    { tag: "keyboard on Undo", how: "focus" }]
        }
        function test_undoNoticeWaitsWhileHeld(data) {
            storeNotes([["One", "1", Categories.work], ["Two", "2", Categories.work]])
            const home = makeHome()
            const notice = Helpers.findAll(home, it => it.objectName === "deletedNotice")[0]
            verify(notice.timeout >= 10000)
            const undo = Helpers.findByName(notice, "undoButton")
            const hint = Helpers.findByName(notice, "undoShortcutHint")
            const card = Helpers.findAll(home, it => it.hasOwnProperty("selectNote") && it.visible)
                         .find(c => c.note.title === "One")
            card.deleteNote()
            verify(notice.offered)
            tryVerify(() => notice.visible, 5000, "the notice shows")
            verify(hint.visible && hint.text.length > 0)
            compare(undo.Accessible.description, hint.text)
            if (data.how === "focus")
                undo.forceActiveFocus(Qt.TabFocusReason)
            else
                mouseMove(notice, notice.width / 4, notice.height / 2)
            tryVerify(() => notice.held && !notice.counting, 5000, "held: not counting")
            // Short from now on: once let go it ends soon.
            notice.timeout = 50
            verify(notice.offered)
            if (data.how === "hover")
                mouseMove(home, 5, 5)
            else
                home.forceActiveFocus()
            tryVerify(() => !notice.held, 5000, "let go")
            tryVerify(() => !notice.offered, 10000, "the offer ended once let go")
            compare(listedTitles(home), ["Two"])
        }

        function test_deleteFromCardRemovesRow() {
            storeNotes([["One", "1", Categories.work], ["Two", "2", Categories.work]])
            const home = makeHome()
            const cards = Helpers.findAll(home, it => it.hasOwnProperty("selectNote") && it.visible)
            const two = cards.find(c => c.note.title === "Two")
            two.deleteNote()
            compare(listedTitles(home), ["One"])
            compare(home.selectedNote, null)
            compare(TestSupport.storedNotes().map(n => n.title), ["One"])
        }
    }
}
