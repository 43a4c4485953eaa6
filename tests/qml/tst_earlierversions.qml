import QtQuick
import QtTest
import Plovi
import PloviTest
import "../qmlshared/TestHelpers.js" as Helpers

// Earlier Versions, opened from a note's detail sheet: the button only while there are
// versions, the list with its times, the read-only view of the chosen one, Restore This
// Version (and undoing it by restoring the version it made), and a version that cannot be
// read.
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
        name: "EarlierVersions"
        when: windowShown

        // 5 March 2026, 10:00 UTC: when the first version is kept.
        readonly property date start: new Date(Date.UTC(2026, 2, 5, 10, 0, 0))

        function init() {
            TestSupport.resetDefaults(false)
        }

        function cleanup() {
            TestSupport.setLanguage("en")
        }

        function makeHome(notes) {
            const writer = TestSupport.newStore()
            for (const n of notes)
                writer.addNote(n[0], n[1], n[2])
            const home = createTemporaryObject(homeComponent, window)
            verify(home)
            tryVerify(() => !home.noteStore.loading, 10000, "the notes are in")
            Helpers.waitForLayout(testCase)
            TestSupport.setClock(home.noteStore, start)
            return home
        }

        // "Plan"/"first"/Work, then "Plan B"/"second"/Work kept at `start`, then
        // "Plan C"/"third"/Ideas eleven minutes later: two earlier versions, newest first
        // "Plan B" and "Plan".
        function makeHistory(home) {
            const store = home.noteStore
            const id = store.notes[0].id
            store.updateNote(id, "Plan B", "second", Categories.work)
            TestSupport.advanceClock(11)
            store.updateNote(id, "Plan C", "third", Categories.ideas)
            compare(store.versionsOf(id).length, 2)
            return id
        }

        function sheets(home) { return Helpers.findAll(home, it => it.hasOwnProperty("topGap")) }

        function settledSheet(sheet) {
            tryVerify(() => sheet.contentItem !== null && sheet.contentItem.mapToItem(sheet, 0, 0).y === sheet.topGap,
                      10000, "the sheet has slid up")
            Helpers.waitForLayout(testCase)
            return sheet.contentItem
        }

        function openDetail(home) {
            home.selectedNote = home.filteredNotes.get(0)
            return settledSheet(sheets(home)[2])
        }

        // Opens the versions from the detail sheet's button, as a user does.
        function openVersions(home, detail) {
            verify(detail.versionsButton.enabled)
            mouseClick(detail.versionsButton)
            compare(home.isShowingVersions, true)
            return settledSheet(sheets(home)[4])
        }

        function rows(view) {
            return Helpers.findAll(view, it => it.objectName === "versionRow" && it.visible)
        }

        function byName(item, name) {
            return Helpers.findAll(item, it => it.objectName === name && it.visible)[0]
        }

        function restoreButton(view) { return byName(view, "restoreVersionButton") }

        // The button shows only while the note has earlier versions: an edit on the detail
        // screen makes one.
        function test_buttonFollowsVersions() {
            const home = makeHome([["Plan", "first", Categories.work]])
            const detail = openDetail(home)
            verify(detail.versionsButton.visible)
            verify(!detail.versionsButton.enabled)
            compare(detail.versionsButton.Accessible.name, "Earlier Versions")
            // Said disabled by its state (AccessibleItem), not its description.
            compare(detail.versionsButton.Accessible.description, "")
            detail.edit()
            detail.title = "Plan B"
            detail.done()
            tryVerify(() => detail.versionsButton.enabled, 10000, "the button is enabled")
            compare(detail.versionsButton.Accessible.description, "")
            // While editing, the versions are not offered.
            detail.edit()
            verify(!detail.versionsButton.visible)
        }

        // The list, newest first, and the chosen version read-only below it.
        function test_listAndView() {
            const home = makeHome([["Plan", "first", Categories.work]])
            makeHistory(home)
            const detail = openDetail(home)
            const view = openVersions(home, detail)
            const listed = rows(view)
            compare(listed.length, 2)
            compare(listed.map(r => r.shownTitle), ["Plan B", "Plan"])
            // The newest is chosen at first; a row is a checkable control that says so.
            compare(listed.map(r => r.checked), [true, false])
            compare(byName(view, "versionShownTitle").text, "Plan B")
            compare(byName(view, "versionBody").text, "second")
            mouseClick(listed[1])
            compare(rows(view).map(r => r.checked), [false, true])
            compare(byName(view, "versionShownTitle").text, "Plan")
            compare(byName(view, "versionBody").text, "first")
            compare(byName(view, "versionBody").textFormat, Text.PlainText)
            const badge = Helpers.findAll(byName(view, "versionPreview"),
                                          it => it.hasOwnProperty("tint") && it.hasOwnProperty("category") && it.visible)[0]
            compare(badge.Accessible.name, "Work")
            // A click on the chosen row keeps it chosen.
            mouseClick(rows(view)[1])
            compare(rows(view).map(r => r.checked), [false, true])
            // Keyboard: Up goes to the row above, Space chooses it.
            rows(view)[1].forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Up)
            verify(rows(view)[0].activeFocus)
            keyClick(Qt.Key_Space)
            compare(byName(view, "versionShownTitle").text, "Plan B")
            // Escape closes the versions; the keyboard goes back to the button on the detail sheet.
            keyClick(Qt.Key_Escape)
            compare(home.isShowingVersions, false)
            verify(home.selectedNote !== null)
            tryVerify(() => detail.versionsButton.activeFocus, 10000, "the keyboard is back on the button")
        }

        function test_times_data() {
            const en = Qt.locale("en"), ru = Qt.locale("ru"), zh = Qt.locale("zh")
            const t = (locale) => start.toLocaleTimeString(locale, Locale.ShortFormat)
            const d = (locale) => start.toLocaleDateString(locale, Locale.ShortFormat)
            const minute = 60 * 1000, day = 24 * 60 * minute
            return [
                { tag: "en, today", language: "en", after: 5 * minute, expected: "Today, " + t(en) },
                { tag: "en, yesterday", language: "en", after: day, expected: "Yesterday, " + t(en) },
                { tag: "en, earlier", language: "en", after: 3 * day, expected: d(en) + ", " + t(en) },
                { tag: "ru, today", language: "ru", after: 5 * minute, expected: "Сегодня, " + t(ru) },
                { tag: "ru, yesterday", language: "ru", after: day, expected: "Вчера, " + t(ru) },
                { tag: "ru, earlier", language: "ru", after: 40 * day, expected: d(ru) + ", " + t(ru) },
                { tag: "zh, today", language: "zh", after: 5 * minute, expected: "今天 " + t(zh) },
                { tag: "zh, yesterday", language: "zh", after: day, expected: "昨天 " + t(zh) },
                { tag: "zh, earlier", language: "zh", after: 3 * day, expected: d(zh) + " " + t(zh) },
            ]
        }

        // When each version was replaced, in the language shown: today, yesterday, or the date.
        function test_times(data) {
            const home = makeHome([["Plan", "first", Categories.work]])
            TestSupport.setLanguage(data.language)
            home.noteStore.updateNote(home.noteStore.notes[0].id, "Plan B", "second", Categories.work)
            const view = openVersions(home, openDetail(home))
            view.now = new Date(start.getTime() + data.after)
            compare(rows(view)[0].when, data.expected)
            compare(rows(view)[0].Accessible.name, data.expected)
            compare(byName(view, "versionPreview").header, data.expected)
        }

        function test_restore_data() {
            return [{ tag: "by click", how: "click" }, { tag: "by accessible press", how: "press" }]
        }

        // Restore This Version makes the chosen version the note's text; the detail sheet
        // shows it and home lists it. The text it replaced is an earlier version now, and
        // restoring that one undoes the restore.
        function test_restore(data) {
            const home = makeHome([["Plan", "first", Categories.work], ["Other", "o", Categories.other]])
            const id = makeHistory(home)
            const detail = openDetail(home)
            let view = openVersions(home, detail)
            mouseClick(rows(view)[1])
            if (data.how === "click")
                mouseClick(restoreButton(view))
            else
                restoreButton(view).Accessible.pressAction()
            compare(home.isShowingVersions, false)
            compare(detail.title, "Plan")
            compare(detail.content, "first")
            verify(Categories.equal(detail.category, Categories.work))
            const stored = TestSupport.storedNotes()
            compare(stored.map(n => n.title), ["Plan", "Other"])
            compare(String(stored[0].id), String(id))
            compare(stored[0].content, "first")
            verify(Categories.equal(stored[0].category, Categories.work))
            compare(home.filteredNotes.get(0).title, "Plan")

            // The replaced text is now the newest earlier version: restore it back.
            tryVerify(() => sheets(home)[4].visible === false, 10000, "the versions sheet has slid away")
            view = openVersions(home, detail)
            compare(rows(view).map(r => r.shownTitle), ["Plan C", "Plan B", "Plan"])
            compare(rows(view)[0].checked, true)
            mouseClick(restoreButton(view))
            compare(detail.title, "Plan C")
            compare(detail.content, "third")
            verify(Categories.equal(detail.category, Categories.ideas))
            compare(TestSupport.storedNotes()[0].title, "Plan C")
            compare(TestSupport.storedNotes()[0].content, "third")
        }

        // A version that cannot be read is listed as such and cannot be restored.
        function test_unreadableVersion() {
            const home = makeHome([["Plan", "first", Categories.work]])
            const id = makeHistory(home)
            const key = home.noteStore.versionsOf(id)[1].key
            TestSupport.storeRaw(key, 0, "{\"broken")
            const view = openVersions(home, openDetail(home))
            compare(rows(view).map(r => r.shownTitle), ["Plan B", "This version could not be read"])
            verify(restoreButton(view).enabled)
            mouseClick(rows(view)[1])
            verify(!restoreButton(view).enabled)
            compare(byName(view, "versionUnreadable").text, "This version could not be read")
            verify(!byName(view, "versionShownTitle"))
            restoreButton(view).Accessible.pressAction()
            compare(home.isShowingVersions, true)
            compare(TestSupport.storedNotes()[0].title, "Plan C")
        }
    }
}
