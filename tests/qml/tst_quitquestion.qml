import QtQuick
import QtTest
import Plovi
import PloviTest
import "../qmlshared/TestHelpers.js" as Helpers

// Quitting the app's window with a change that could not be saved: the window stays and asks
// (why, in the storage notice's words, and that quitting loses the change); Stay keeps the
// app and the change, Quit Without Saving quits knowingly, and a save that works meanwhile
// lets the quit go ahead. In each language; the texts are plain.
Item {
    id: window
    width: 390
    height: 844

    Component {
        id: mainComponent
        Main {}
    }

    TestCase {
        id: testCase
        name: "QuitQuestion"
        when: windowShown

        function init() {
            TestSupport.resetDefaults(false)
        }

        function cleanup() {
            Theme.forcedScheme = ""
            TestSupport.failWrites("")
            TestSupport.setLanguage("en")
        }

        function byName(main, name) {
            return Helpers.findAll(main.contentItem, it => it.objectName === name)[0]
        }

        // The app's window on its home screen, with a note added while the disk is full.
        function mainWithUnsavedNote() {
            const main = createTemporaryObject(mainComponent, testCase)
            verify(main)
            tryCompare(main, "visible", true)
            let home = undefined
            tryVerify(() => {
                home = Helpers.findAll(main.contentItem, it => it.hasOwnProperty("isAddingCategory") && it.visible)[0]
                return home !== undefined
            }, 10000, "the home screen shows")
            tryCompare(home.noteStore, "loading", false)
            TestSupport.failWrites("full")
            home.noteStore.addNote("Kept", "Body", Categories.personal)
            compare(home.noteStore.hasUnsavedChanges, true)
            return { main: main, store: home.noteStore }
        }

        function storedTitles() {
            return TestSupport.storedNotes().map(note => note.title)
        }

        function test_asks_data() {
            return [
                { tag: "en", language: "en", title: "Quit without saving?", reason: "the disk is full",
                  lost: "these changes will be lost", stay: "Stay", quit: "Quit Without Saving" },
                { tag: "ru", language: "ru", title: "Выйти без сохранения?", reason: "диск заполнен",
                  lost: "изменения будут потеряны", stay: "Остаться", quit: "Выйти без сохранения" },
                { tag: "zh", language: "zh", title: "不保存就退出？", reason: "磁盘已满",
                  lost: "更改将会丢失", stay: "不退出", quit: "退出且不保存" },
            ]
        }

        function test_asks(data) {
            TestSupport.setLanguage(data.language)
            const app = mainWithUnsavedNote()
            app.main.close()
            compare(app.main.visible, true, "the window stays open")
            compare(app.main.isAskingToQuit, true)
            const question = byName(app.main, "quitQuestion")
            compare(question.visible, true)
            const title = byName(app.main, "quitQuestionTitle")
            const text = byName(app.main, "quitQuestionText")
            compare(title.text, data.title)
            verify(text.text.indexOf(data.reason) >= 0, text.text)
            verify(text.text.indexOf(data.lost) >= 0, text.text)
            compare(title.textFormat, Text.PlainText)
            compare(text.textFormat, Text.PlainText)
            compare(byName(app.main, "quitQuestionStay").text, data.stay)
            compare(byName(app.main, "quitQuestionQuit").text, data.quit)
            // The safe answer has the keyboard.
            compare(byName(app.main, "quitQuestionStay").activeFocus, true)
            // A picture of the question in each look, to be looked at.
            for (const scheme of ["light", "dark"]) {
                Theme.forcedScheme = scheme
                waitForRendering(app.main.contentItem)
                const path = TestSupport.screenshotDir + "/quitquestion-" + data.language + "-" + scheme + ".png"
                grabImage(app.main.contentItem).save(path)
                verify(TestSupport.fileExists(path), path)
            }
        }

        // Each answer, by mouse or keyboard; then whether the window is still open and where
        // the note ends up once the disk has room again.
        function test_answer_data() {
            return [
                { tag: "Stay (click): stays, the note is saved later", answer: "stay", open: true, saved: true },
                { tag: "Stay (Escape): stays, the note is saved later", answer: "escape", open: true, saved: true },
                { tag: "Quit Without Saving: closes, the note is not saved", answer: "quit", open: false, saved: false },
                { tag: "saved meanwhile: the quit goes ahead, the note is saved", answer: "saved", open: false,
                  saved: true },
            ]
        }

        function test_answer(data) {
            const app = mainWithUnsavedNote()
            app.main.requestActivate()
            tryCompare(app.main, "active", true, 10000, "the app's window has the keyboard")
            app.main.close()
            compare(app.main.isAskingToQuit, true)

            if (data.answer === "stay") {
                mouseClick(byName(app.main, "quitQuestionStay"))
            } else if (data.answer === "escape") {
                keyClick(Qt.Key_Escape)
            } else if (data.answer === "quit") {
                mouseClick(byName(app.main, "quitQuestionQuit"))
            } else {
                TestSupport.failWrites("")
                app.store.retrySaving()
            }
            tryCompare(app.main, "visible", data.open, 10000)
            compare(app.main.isAskingToQuit, false)
            compare(byName(app.main, "quitQuestion").visible, false)

            TestSupport.failWrites("")
            if (data.open) {
                // Still there, and still unsaved until the disk has room; a quit now saves it.
                compare(app.store.hasUnsavedChanges, true)
                app.main.close()
                tryCompare(app.main, "visible", false, 10000)
            }
            compare(storedTitles().indexOf("Kept") >= 0, data.saved)
        }

        // Nothing unsaved: the window closes at once, as before.
        function test_nothingUnsavedCloses() {
            const main = createTemporaryObject(mainComponent, testCase)
            verify(main)
            tryCompare(main, "visible", true)
            main.close()
            compare(main.visible, false)
            compare(main.isAskingToQuit, false)
        }
    }
}
