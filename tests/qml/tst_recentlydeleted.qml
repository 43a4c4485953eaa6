import QtQuick
import QtTest
import Plovi
import PloviTest
import "../qmlshared/TestHelpers.js" as Helpers

// Recently Deleted, opened from home's menu: the deleted notes newest first with their days
// left, Restore back into home's list, Delete Now and Delete All after a question, search,
// the empty screen, where the keyboard goes after a row leaves, and Undo on home's notice
// taking the note back out of Recently Deleted.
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
        name: "RecentlyDeleted"
        when: windowShown

        // 10 January 2026, noon UTC: when the notes of these tests are deleted.
        readonly property date deletedAt: new Date(Date.UTC(2026, 0, 10, 12, 0, 0))

        function init() {
            TestSupport.resetDefaults(false)
        }

        function cleanup() {
            TestSupport.setLanguage("en")
        }

        // Stores notes through a store of its own, as an earlier run would have.
        function storeNotes(notes) {
            const writer = TestSupport.newStore()
            for (const n of notes)
                writer.addNote(n[0], n[1], n[2])
        }

        function makeHome() {
            const home = createTemporaryObject(homeComponent, window)
            verify(home)
            tryVerify(() => !home.noteStore.loading, 10000, "the notes are in")
            Helpers.waitForLayout(testCase)
            TestSupport.setClock(home.noteStore, deletedAt)
            return home
        }

        function card(home, title) {
            return Helpers.findAll(home, it => it.hasOwnProperty("selectNote") && it.visible)
                   .find(c => c.note.title === title)
        }

        // Deletes the notes titled so from home, one after another, by their cards.
        function deleteFromHome(home, titles) {
            for (const t of titles) {
                Helpers.waitForLayout(testCase)
                const c = card(home, t)
                verify(c, t)
                c.deleteNote()
            }
        }

        function listedTitles(home) {
            const titles = []
            for (let i = 0; i < home.filteredNotes.count; ++i)
                titles.push(home.filteredNotes.get(i).title)
            return titles
        }

        function sheetOf(home) {
            // In declaration order: add note, add category, detail, Recently Deleted, versions.
            return Helpers.findAll(home, it => it.hasOwnProperty("topGap"))[3]
        }

        // Opens Recently Deleted and returns its screen once it is up and laid out.
        function open(home) {
            home.isShowingRecentlyDeleted = true
            const sheet = sheetOf(home)
            tryVerify(() => sheet.contentItem !== null && sheet.contentItem.mapToItem(sheet, 0, 0).y === sheet.topGap,
                      10000, "the sheet has slid up")
            Helpers.waitForLayout(testCase)
            return sheet.contentItem
        }

        function deletedTitles(view) {
            const titles = []
            for (let i = 0; i < view.deletedNotes.count; ++i)
                titles.push(view.deletedNotes.get(i).note.title)
            return titles
        }

        function rowAt(view, index) {
            let row = null
            tryVerify(() => {
                view.list.positionViewAtIndex(index, ListView.Contain)
                row = view.list.itemAtIndex(index)
                return row !== null && !Helpers.layoutPending(testCase, view)
            }, 10000, "row " + index + " is made")
            return row
        }

        function byName(item, name) {
            return Helpers.findAll(item, it => it.objectName === name && it.visible)[0]
        }

        function question(view) { return byName(view, "confirmQuestion") }

        function test_opensFromMenu() {
            storeNotes([["One", "first body", Categories.work], ["Two", "second body", Categories.ideas],
                        ["Three", "third body", Categories.personal]])
            const home = makeHome()
            deleteFromHome(home, ["Two", "One"])
            const menu = Helpers.find(home, it => it.hasOwnProperty("entries"))
            mouseClick(menu)
            let entry = null
            tryVerify(() => {
                entry = Helpers.findAll(window.Window.contentItem, it => it.text === "Recently Deleted"
                                        && it.hasOwnProperty("focusRadius") && it.visible)[0]
                return entry && entry.opacity === 1 && entry.parent.opacity === 1
            }, 10000, "the menu has opened")
            Helpers.waitForLayout(testCase)
            mouseClick(entry)
            compare(home.isShowingRecentlyDeleted, true)
            const sheet = sheetOf(home)
            tryVerify(() => sheet.contentItem !== null, 10000)
            const view = sheet.contentItem
            // Newest deletion first, each with its days left.
            compare(deletedTitles(view), ["One", "Two"])
            compare(rowAt(view, 0).daysLeftText, "30 days left")
            compare(rowAt(view, 1).excerpt, "second body")
            compare(byName(view, "keptText").text, "Deleted notes are kept here for 30 days, then deleted for good.")
            // The count is read out when the screen opens.
            const announcer = Helpers.findAll(view, it => it.objectName === "announcer")[0]
            tryCompare(announcer, "text", "2 deleted notes", 10000)
            compare(announcer.Accessible.role, Accessible.Notification)
            keyClick(Qt.Key_Escape)
            compare(home.isShowingRecentlyDeleted, false)
        }

        function test_daysLeft_data() {
            return [
                { tag: "en, 30", language: "en", retention: 30, age: 0, expected: "30 days left" },
                { tag: "en, 1", language: "en", retention: 30, age: 29, expected: "1 day left" },
                { tag: "en, part of a day counts whole", language: "en", retention: 30, age: 28.5, expected: "2 days left" },
                { tag: "ru, 1", language: "ru", retention: 30, age: 29, expected: "Остался 1 день" },
                { tag: "ru, 2", language: "ru", retention: 30, age: 28, expected: "Осталось 2 дня" },
                { tag: "ru, 5", language: "ru", retention: 30, age: 25, expected: "Осталось 5 дней" },
                { tag: "ru, 21", language: "ru", retention: 30, age: 9, expected: "Остался 21 день" },
                { tag: "zh, 5", language: "zh", retention: 30, age: 25, expected: "剩余 5 天" },
                { tag: "en, 7 of 7", language: "en", retention: 7, age: 0, expected: "7 days left",
                  kept: "Deleted notes are kept here for 7 days, then deleted for good." },
                { tag: "never", language: "en", retention: 0, age: 400, expected: "",
                  kept: "Deleted notes are kept here until you delete them." },
                { tag: "never, ru", language: "ru", retention: 0, age: 0, expected: "",
                  kept: "Удалённые заметки хранятся здесь, пока вы их не удалите." },
            ]
        }

        function test_daysLeft(data) {
            storeNotes([["One", "1", Categories.work]])
            const home = makeHome()
            home.noteStore.retentionDays = data.retention
            TestSupport.setLanguage(data.language)
            deleteFromHome(home, ["One"])
            TestSupport.advanceClock(data.age * 24 * 60)
            const view = open(home)
            compare(rowAt(view, 0).daysLeftText, data.expected)
            compare(byName(rowAt(view, 0), "daysLeft").text, data.expected)
            if (data.kept)
                compare(byName(view, "keptText").text, data.kept)
        }

        function test_restore_data() {
            return [
                { tag: "middle, by button", title: "Two", how: "click", next: "One", home: ["Two", "Four"] },
                { tag: "first, by keyboard", title: "One", how: "key", next: "Three", home: ["One", "Four"] },
                // It stood third; the list has one note now.
                { tag: "last listed, accessible press, clamped", title: "Three", how: "press", next: "One",
                  home: ["Four", "Three"] },
            ]
        }

        // Restore puts the note back at its old place in home's list, with its id, texts and
        // category, and animated; it leaves Recently Deleted; the keyboard goes on to the
        // Restore of the row that took its place (the row above when it was the last).
        function test_restore(data) {
            storeNotes([["One", "1", Categories.work], ["Two", "body two", Categories.ideas],
                        ["Three", "3", Categories.personal], ["Four", "4", Categories.other]])
            const before = TestSupport.storedNotes()
            const home = makeHome()
            // Deleted in this order; listed newest first: Two, One, Three.
            deleteFromHome(home, ["Three", "One", "Two"])
            compare(listedTitles(home), ["Four"])
            const view = open(home)
            compare(deletedTitles(view), ["Two", "One", "Three"])
            const index = deletedTitles(view).indexOf(data.title)
            const row = rowAt(view, index)
            let animated = null
            const record = () => { if (animated === null) animated = home.isAnimatingRows }
            home.filteredNotes.countChanged.connect(record)
            if (data.how === "click") {
                mouseClick(row.restoreButton)
            } else if (data.how === "key") {
                row.restoreButton.forceActiveFocus(Qt.TabFocusReason)
                keyClick(Qt.Key_Space)
            } else {
                row.restoreButton.Accessible.pressAction()
            }
            home.filteredNotes.countChanged.disconnect(record)
            compare(animated, true)

            const expectedHome = data.home
            compare(listedTitles(home), expectedHome)
            const stored = TestSupport.storedNotes()
            const back = stored.find(n => n.title === data.title)
            const was = before.find(n => n.title === data.title)
            compare(back.id, was.id)
            compare(back.content, was.content)
            compare(back.category, was.category)
            compare(stored.map(n => n.title), expectedHome)
            compare(deletedTitles(view).indexOf(data.title), -1)
            compare(home.noteStore.deletedCount, 2)

            const nextRow = deletedTitles(view).indexOf(data.next)
            tryVerify(() => {
                const r = view.list.itemAtIndex(nextRow)
                return r !== null && r.restoreButton.activeFocus
            }, 10000, "the keyboard is on the Restore of " + data.next)
            compare(view.list.itemAtIndex(nextRow).restoreButton.visualFocus, data.how === "key")
        }

        // The last row restored: the keyboard goes to the search field.
        function test_restoreLastRowFocusesSearch() {
            storeNotes([["One", "1", Categories.work]])
            const home = makeHome()
            deleteFromHome(home, ["One"])
            const view = open(home)
            const row = rowAt(view, 0)
            row.restoreButton.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Return)
            compare(listedTitles(home), ["One"])
            const field = byName(view, "searchField")
            tryVerify(() => field.activeFocus, 10000, "the search field has the keyboard")
            compare(byName(view, "emptyTitle").text, "No Recently Deleted Notes")
            verify(!byName(view, "deleteAllButton").enabled)
        }

        function test_deleteNow_data() {
            return [
                { tag: "confirmed", answer: "action", gone: true },
                { tag: "cancelled", answer: "cancel", gone: false },
                { tag: "Escape", answer: "escape", gone: false },
                { tag: "tap outside", answer: "outside", gone: false },
            ]
        }

        // Delete Now asks first; only the action removes the note for good.
        function test_deleteNow(data) {
            storeNotes([["One", "1", Categories.work], ["Two", "2", Categories.ideas], ["Three", "3", Categories.other]])
            const home = makeHome()
            deleteFromHome(home, ["One", "Two", "Three"])
            const view = open(home)
            compare(deletedTitles(view), ["Three", "Two", "One"])
            const row = rowAt(view, 1)
            row.deleteButton.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Space)
            const q = question(view)
            verify(q && q.isOpen)
            compare(byName(q, "confirmTitle").text, "Delete this note now?")
            compare(byName(q, "confirmMessage").text, "“Two” will be deleted for good. This cannot be undone.")
            compare(byName(q, "confirmAction").text, "Delete Now")
            // The safe answer has the keyboard; Tab stays in the question.
            verify(byName(q, "confirmCancel").activeFocus)
            keyClick(Qt.Key_Tab)
            verify(byName(q, "confirmAction").activeFocus)
            keyClick(Qt.Key_Tab)
            verify(byName(q, "confirmCancel").activeFocus)
            Helpers.waitForLayout(testCase)

            if (data.answer === "action")
                mouseClick(byName(q, "confirmAction"))
            else if (data.answer === "cancel")
                mouseClick(byName(q, "confirmCancel"))
            else if (data.answer === "escape")
                keyClick(Qt.Key_Escape)
            else
                mouseClick(q, 10, 10)
            verify(!q.isOpen)
            // The sheet stays open whatever the answer.
            compare(home.isShowingRecentlyDeleted, true)

            compare(deletedTitles(view), data.gone ? ["Three", "One"] : ["Three", "Two", "One"])
            compare(home.noteStore.deletedCount, data.gone ? 2 : 3)
            // Nothing came back to home, and a fresh read of the store agrees.
            compare(TestSupport.storedNotes().length, 0)
            const fresh = TestSupport.newStore()
            compare(fresh.deletedCount, data.gone ? 2 : 3)
            // The keyboard: the Delete Now of the row that took its place, or back where it was.
            tryVerify(() => {
                const r = view.list.itemAtIndex(1)
                return r !== null && r.deleteButton.activeFocus
            }, 10000, "the keyboard is on a Delete Now")
            compare(view.list.itemAtIndex(1).title, data.gone ? "One" : "Two")
        }

        function test_deleteAll_data() {
            return [
                { tag: "one, en", language: "en", titles: ["One"], answer: "action",
                  asked: "Delete 1 note now?", emptyText: "No Recently Deleted Notes" },
                { tag: "three, en", language: "en", titles: ["One", "Two", "Three"], answer: "action",
                  asked: "Delete 3 notes now?", emptyText: "No Recently Deleted Notes" },
                { tag: "three, ru", language: "ru", titles: ["One", "Two", "Three"], answer: "action",
                  asked: "Удалить 3 заметки сейчас?", emptyText: "Нет недавно удалённых заметок" },
                { tag: "five, ru", language: "ru", titles: ["One", "Two", "Three", "Four", "Five"], answer: "action",
                  asked: "Удалить 5 заметок сейчас?", emptyText: "Нет недавно удалённых заметок" },
                { tag: "two, zh", language: "zh", titles: ["One", "Two"], answer: "action",
                  asked: "立即删除 2 条笔记？", emptyText: "没有最近删除的笔记" },
                { tag: "cancelled", language: "en", titles: ["One", "Two"], answer: "cancel",
                  asked: "Delete 2 notes now?" },
            ]
        }

        // Delete All asks, saying how many, and then empties Recently Deleted, also the notes
        // a search hides.
        function test_deleteAll(data) {
            storeNotes(data.titles.map(t => [t, "body", Categories.work]).concat([["Kept", "k", Categories.other]]))
            const home = makeHome()
            TestSupport.setLanguage(data.language)
            deleteFromHome(home, data.titles)
            const view = open(home)
            view.searchQuery = "One"
            const button = byName(view, "deleteAllButton")
            verify(button.enabled)
            mouseClick(button)
            const q = question(view)
            verify(q.isOpen)
            compare(byName(q, "confirmTitle").text, data.asked)
            mouseClick(byName(q, data.answer === "action" ? "confirmAction" : "confirmCancel"))
            const left = data.answer === "action" ? 0 : data.titles.length
            compare(home.noteStore.deletedCount, left)
            compare(TestSupport.newStore().deletedCount, left)
            compare(listedTitles(home), ["Kept"])
            if (data.answer === "action") {
                view.searchQuery = ""
                compare(view.deletedNotes.count, 0)
                compare(byName(view, "emptyTitle").text, data.emptyText)
                verify(!button.enabled)
                verify(byName(view, "searchField").activeFocus)
            } else {
                verify(button.activeFocus)
            }
        }

        function test_search_data() {
            return [
                { tag: "empty lists all", query: "", expected: ["Lunch", "Milk", "Team meeting"] },
                { tag: "title or body, any case", query: "MEET", expected: ["Lunch", "Team meeting"] },
                { tag: "folded", query: "STRASSE", expected: ["Milk"] },
                { tag: "one space is a search", query: " ", expected: ["Lunch", "Team meeting"] },
                { tag: "none", query: "zzz", expected: [], emptyText: "No deleted notes match the search" },
            ]
        }

        function test_search(data) {
            storeNotes([["Team meeting", "agenda", Categories.work], ["Milk", "Hauptstraße", Categories.personal],
                        ["Lunch", "meeting at noon", Categories.personal]])
            const home = makeHome()
            deleteFromHome(home, ["Team meeting", "Milk", "Lunch"])
            const view = open(home)
            const field = byName(view, "searchField")
            field.forceActiveFocus()
            for (const ch of data.query)
                keyClick(ch)
            compare(view.searchQuery, data.query)
            compare(deletedTitles(view), data.expected)
            const empty = byName(view, "emptyState")
            compare(!!empty, data.expected.length === 0)
            if (data.emptyText)
                compare(byName(view, "emptyTitle").text, data.emptyText)
        }

        function test_emptyScreen_data() {
            return [
                { tag: "en", language: "en", title: "No Recently Deleted Notes", announced: "0 deleted notes" },
                { tag: "ru", language: "ru", title: "Нет недавно удалённых заметок", announced: "0 удалённых заметок" },
                { tag: "zh", language: "zh", title: "没有最近删除的笔记", announced: "0 条已删除的笔记" },
            ]
        }

        function test_emptyScreen(data) {
            const home = makeHome()
            TestSupport.setLanguage(data.language)
            const view = open(home)
            compare(view.deletedNotes.count, 0)
            compare(byName(view, "emptyTitle").text, data.title)
            verify(!byName(view, "deleteAllButton").enabled)
            const announcer = Helpers.findAll(view, it => it.objectName === "announcer")[0]
            tryCompare(announcer, "text", data.announced, 10000)
        }

        // Tab reaches every row's two actions in order; Up and Down move to the same action
        // of the next row.
        function test_keyboard() {
            storeNotes([["One", "1", Categories.work], ["Two", "2", Categories.ideas]])
            const home = makeHome()
            deleteFromHome(home, ["One", "Two"])
            const view = open(home)
            const first = rowAt(view, 0)
            const second = rowAt(view, 1)
            byName(view, "searchField").forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Tab)
            verify(first.restoreButton.activeFocus)
            keyClick(Qt.Key_Tab)
            verify(first.deleteButton.activeFocus)
            keyClick(Qt.Key_Tab)
            verify(second.restoreButton.activeFocus)
            keyClick(Qt.Key_Up)
            verify(first.restoreButton.activeFocus)
            first.deleteButton.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Down)
            verify(second.deleteButton.activeFocus)
            // Named for assistive technology with the note they act on.
            compare(second.restoreButton.Accessible.name, "Restore note One")
            compare(second.deleteButton.Accessible.name, "Delete note One now")
            compare(second.Accessible.role, Accessible.ListItem)
            compare(second.Accessible.name, "One")
        }

        function test_undoRestoresFromRecentlyDeleted_data() {
            return [{ tag: "Undo button", how: "button" }, { tag: "Undo shortcut", how: "shortcut" }]
        }

        // Undo on home's notice takes the note back out of Recently Deleted.
        function test_undoRestoresFromRecentlyDeleted(data) {
            storeNotes([["One", "1", Categories.work], ["Two", "body two", Categories.ideas],
                        ["Three", "3", Categories.personal]])
            const before = TestSupport.storedNotes()
            const home = makeHome()
            deleteFromHome(home, ["Two"])
            compare(home.noteStore.deletedCount, 1)
            compare(TestSupport.newStore().deletedCount, 1)
            const notice = Helpers.findAll(home, it => it.objectName === "deletedNotice")[0]
            tryVerify(() => notice.visible && notice.opacity === 1, 10000, "the notice shows")
            if (data.how === "button")
                mouseClick(Helpers.findAll(notice, it => it.objectName === "undoButton")[0])
            else
                keySequence(StandardKey.Undo)
            compare(listedTitles(home), ["One", "Two", "Three"])
            compare(home.noteStore.deletedCount, 0)
            compare(TestSupport.newStore().deletedCount, 0)
            const after = TestSupport.storedNotes()
            compare(after[1].id, before[1].id)
            compare(after[1].content, "body two")
            compare(after[1].category, before[1].category)
            const view = open(home)
            compare(view.deletedNotes.count, 0)
        }

        // A stored Recently Deleted that cannot be read: the screen says so, and deleting
        // still works.
        function test_unreadable() {
            storeNotes([["One", "1", Categories.work], ["Two", "2", Categories.ideas]])
            TestSupport.storeRaw("recentlyDeleted", 0, "[{\"broken\"")
            const home = makeHome()
            deleteFromHome(home, ["One"])
            compare(listedTitles(home), ["Two"])
            compare(TestSupport.storedNotes().map(n => n.title), ["Two"])
            const view = open(home)
            const notice = byName(view, "unreadableDeletedNotice")
            verify(notice)
            compare(notice.text, "The stored Recently Deleted list could not be read. It was kept as a backup, and deleting goes on working.")
            compare(deletedTitles(view), ["One"])
            mouseClick(rowAt(view, 0).restoreButton)
            compare(listedTitles(home), ["One", "Two"])
        }
    }
}
