import QtQuick
import QtTest
import Plovi
import PloviTest
import "../qmlshared/TestHelpers.js" as Helpers

// The home screen's notices about the notes file: a failed save, a damaged file set aside,
// unreadable stored lists with Recover; in each language, dismissed by mouse or keyboard.
Item {
    id: window
    width: 390
    height: 844

    Component {
        id: homeComponent
        ContentView { anchors.fill: parent }
    }

    Component {
        id: noticesComponent
        StorageNotices { width: 390 }
    }

    TestCase {
        id: testCase
        name: "StorageNotices"
        when: windowShown

        function init() {
            TestSupport.resetDefaults(false)
        }

        function cleanup() {
            TestSupport.failWrites("")
            TestSupport.setLanguage("en")
        }

        function noticeText(notice) {
            return Helpers.findByName(notice, "noticeText").text
        }

        function test_failedSaveIsShownUntilSaved_data() {
            return [
                { tag: "en", language: "en", how: "full",
                  text: "Couldn't save your changes: the disk is full. They are kept and will be saved when possible." },
                { tag: "ru", language: "ru", how: "full",
                  text: "Не удалось сохранить изменения: диск заполнен. Они сохранены в памяти и будут записаны, как только это станет возможно." },
                { tag: "zh", language: "zh", how: "error",
                  text: "无法保存更改：磁盘报告了错误。更改已保留，将在可以保存时保存。" }
            ]
        }
        function test_failedSaveIsShownUntilSaved(data) {
            const home = createTemporaryObject(homeComponent, window)
            TestSupport.setLanguage(data.language)
            const notice = Helpers.findByName(home, "storageNotice")
            verify(!notice.visible)

            TestSupport.failWrites(data.how)
            home.noteStore.addNote("Kept", "in memory", Categories.personal)
            tryVerify(() => notice.visible, 5000)
            compare(noticeText(notice), data.text)
            compare(home.filteredNotes.count, 1, "the note stays on screen")
            compare(TestSupport.storedNotes().length, 0)

            // Once the disk takes writes again, the retry saves it and the notice goes.
            TestSupport.failWrites("")
            tryCompare(home.noteStore, "hasUnsavedChanges", false, 10000)
            verify(!notice.visible)
            compare(TestSupport.storedNotes().length, 1)
        }

        function test_dismissByMouseAndKeyboard_data() {
            return [ { tag: "mouse", byKeyboard: false }, { tag: "keyboard", byKeyboard: true } ]
        }
        function test_dismissByMouseAndKeyboard(data) {
            const home = createTemporaryObject(homeComponent, window)
            const notice = Helpers.findByName(home, "storageNotice")
            TestSupport.failWrites("full")
            home.noteStore.addNote("Kept", "in memory", Categories.work)
            tryVerify(() => notice.visible, 5000)
            const dismiss = Helpers.findByName(notice, "noticeDismiss")
            compare(dismiss.Accessible.name, "Dismiss")
            if (data.byKeyboard) {
                dismiss.forceActiveFocus(Qt.TabFocusReason)
                keyClick(Qt.Key_Return)
            } else {
                waitForItemPolished(dismiss)
                mouseClick(dismiss)
            }
            verify(!notice.visible)
            compare(home.noteStore.hasUnsavedChanges, true, "dismissing changes nothing stored")
            TestSupport.failWrites("")
            tryCompare(home.noteStore, "hasUnsavedChanges", false, 10000)
        }

        function test_recoverBringsBackReadableNotes_data() {
            return [ { tag: "mouse", byKeyboard: false }, { tag: "keyboard", byKeyboard: true } ]
        }
        // Recover adds back what still reads, and the keyboard goes to the notice of the
        // result (the Recover button is gone with its notice), which reads the result out.
        function test_recoverBringsBackReadableNotes(data) {
            TestSupport.storeRaw("notes", 0,
                '[{"id":"3F2504E0-4F89-41D3-9A0C-0305E82C3301","title":"one","content":"1","category":{"work":{}}},'
                + '{"id":"3F2504E0-4F89-41D3-9A0C-0305E82C3302","title":"no category","content":""},'
                + '{"id":"3F2504E0-4F89-41D3-9A0C-0305E82C3303","title":"three","content":"3","category":{"ideas":{}}}]')
            const home = createTemporaryObject(homeComponent, window)
            const notice = Helpers.findByName(home, "unreadableNotice")
            tryVerify(() => notice.visible, 5000)
            compare(noticeText(notice), "Some saved notes couldn't be read. A copy of them is kept.")
            compare(home.filteredNotes.count, 0)

            const recover = Helpers.findByName(notice, "noticeAction")
            compare(recover.text, "Recover")
            if (data.byKeyboard) {
                recover.forceActiveFocus(Qt.TabFocusReason)
                keyClick(Qt.Key_Return)
            } else {
                waitForItemPolished(recover)
                mouseClick(recover)
            }
            tryCompare(home.filteredNotes, "count", 2)
            verify(!notice.visible)
            const result = Helpers.findByName(home, "recoveryNotice")
            verify(result.visible)
            compare(noticeText(result), "Recovered notes: 2, categories: 0. Couldn't be read: 1.")
            const resultDismiss = Helpers.findByName(result, "noticeDismiss")
            tryVerify(() => resultDismiss.activeFocus, 5000, "the result has the keyboard")
            compare(resultDismiss.Accessible.description, noticeText(result))
            compare(TestSupport.storedNotes().length, 2)
            mouseClick(Helpers.findByName(result, "noticeDismiss"))
            verify(!result.visible)
        }

        function test_dismissingUnreadableStopsTheOffer() {
            TestSupport.storeRaw("notes", 0,
                '[{"id":"3F2504E0-4F89-41D3-9A0C-0305E82C3301","title":"no category","content":""}]')
            const home = createTemporaryObject(homeComponent, window)
            const notice = Helpers.findByName(home, "unreadableNotice")
            tryVerify(() => notice.visible, 5000)
            mouseClick(Helpers.findByName(notice, "noticeDismiss"))
            verify(!notice.visible)
            verify(!home.noteStore.notesUnreadable, "the kept copy is not offered at later starts")
        }

        function test_unreadableCategoriesInRussian() {
            TestSupport.storeRaw("categories", 7, "[]")
            TestSupport.setLanguage("ru")
            const home = createTemporaryObject(homeComponent, window)
            const notice = Helpers.findByName(home, "unreadableNotice")
            tryVerify(() => notice.visible, 5000)
            compare(noticeText(notice), "Сохранённые категории не удалось прочитать. Их копия сохранена.")
            compare(Helpers.findByName(notice, "noticeAction").text, "Восстановить")
        }

        function test_setAsideFileIsNamed_data() {
            return [
                { tag: "en", language: "en",
                  text: "The notes file was damaged. It was set aside and kept as /p/defaults.sqlite3.damaged-1, and a new one was started." },
                { tag: "zh", language: "zh",
                  text: "笔记文件已损坏。它已被移到一旁并保存为 /p/defaults.sqlite3.damaged-1，并已新建一个文件。" }
            ]
        }
        function test_setAsideFileIsNamed(data) {
            TestSupport.setLanguage(data.language)
            const store = TestSupport.newStore()
            const notices = createTemporaryObject(noticesComponent, window,
                                                  { noteStore: store, setAsidePath: "/p/defaults.sqlite3.damaged-1" })
            const notice = Helpers.findByName(notices, "setAsideNotice")
            verify(notice.visible)
            compare(noticeText(notice), data.text)
            mouseClick(Helpers.findByName(notice, "noticeDismiss"))
            verify(!notice.visible)
            verify(!notices.visible, "no room is taken once every notice is dismissed")
        }

        // Home with a failed save and unreadable categories, in each language and scheme,
        // for a look at how the notices sit above the list.
        function test_screenshots_data() {
            const rows = []
            for (const language of ["en", "ru", "zh"])
                for (const scheme of ["light", "dark"])
                    rows.push({ tag: language + "-" + scheme, language: language, scheme: scheme })
            return rows
        }
        function test_screenshots(data) {
            Theme.forcedScheme = data.scheme
            TestSupport.setLanguage(data.language)
            TestSupport.storeRaw("categories", 0, "{}")
            const home = createTemporaryObject(homeComponent, window)
            TestSupport.failWrites("full")
            home.noteStore.addNote("Groceries", "Milk, bread, coffee", Categories.personal)
            tryVerify(() => Helpers.findByName(home, "storageNotice").visible, 5000)
            Helpers.waitForLayout(testCase, Helpers.findByName(home, "storageNotices"))
            const path = TestSupport.screenshotDir + "/home-notices-" + data.tag + ".png"
            grabImage(window).save(path)
            verify(TestSupport.fileExists(path), path)
            Theme.forcedScheme = ""
        }
    }
}
