import QtQuick
import QtTest
import Plovi
import PloviTest
import "../qmlshared/TestHelpers.js" as Helpers

// Import, export and restore from the home screen: the menu entries and their keys (off
// while a job runs), the choices and dialogs they open, the progress card with Cancel, the
// notice that tells what a job came to, files dropped on the window, a real import of a
// backup and a real export and restore, and the automatic backups once the list is loaded.
// Jobs are held running with a named pipe the import reads until the test writes it.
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
        name: "Transfer"
        when: windowShown

        readonly property var transfer: AppData.transfer
        // A backup with two notes, as the app writes it (only the keys a reader needs).
        readonly property string twoNoteBackup: JSON.stringify({
            format: "plovi-notes-backup", version: 1,
            notes: [
                { id: "6F1C2B1E-0D7A-4C4B-9E61-0A1B2C3D4E01", title: "Seed catalogue",
                  content: "Tomatoes, beans, basil", category: { personal: {} } },
                { id: "6F1C2B1E-0D7A-4C4B-9E61-0A1B2C3D4E02", title: "Fence repair",
                  content: "Nails and two boards", category: { work: {} } }
            ]
        })

        function idle() {
            tryVerify(() => !transfer.busy, 10000, "no job runs")
        }

        function init() {
            idle()
            TestSupport.resetDefaults(false)
            window.Window.window.requestActivate()
            tryVerify(() => window.Window.active, 10000, "the test window has the keyboard")
        }

        function cleanup() {
            idle()
        }

        function makeHome() {
            const home = createTemporaryObject(homeComponent, window)
            verify(home)
            home.forceActiveFocus()
            // The automatic backup that starts once the list is in is silent and short.
            idle()
            return home
        }

        function flow(home) { return Helpers.findByName(home, "transfers") }
        function notice(home) { return Helpers.findByName(home, "transferNotice") }
        function noticeText(home) { return Helpers.findByName(notice(home), "noticeText").text }
        function titles(home) {
            const list = []
            for (let i = 0; i < home.filteredNotes.count; ++i)
                list.push(home.filteredNotes.get(i).title)
            return list.sort()
        }

        // Starts an import that runs until feedPipe() writes the returned pipe.
        function holdImport() {
            const pipe = TestSupport.makeTempDir() + "/held.json"
            verify(TestSupport.makePipe(pipe))
            verify(transfer.importFrom([TestSupport.fileUrl(pipe)]))
            compare(transfer.busy, true)
            return pipe
        }

        function writeFixture(name, text) {
            const path = TestSupport.makeTempDir() + "/" + name
            verify(TestSupport.writeFile(path, text))
            return path
        }

        function menuEntry(label) {
            return Helpers.findAll(window.Window.contentItem, it => it.text === label && it.visible
                                   && it.hasOwnProperty("modelData"))[0]
        }

        function test_menuEntriesAreOffWhileAJobRuns() {
            const home = makeHome()
            const menu = Helpers.findAll(home, it => it.hasOwnProperty("entries"))[0]
            compare(menu.entries.slice(3).map(e => [e.text, e.shortcut]),
                    [["Export…", "Ctrl+E"], ["Import…", "Ctrl+I"], ["Restore from Backup…", undefined]])
            mouseClick(menu)
            tryVerify(() => menuEntry("Export…") !== undefined, 10000, "the menu is open")
            const labels = ["Export…", "Import…", "Restore from Backup…"]
            verify(labels.every(l => menuEntry(l).enabled))

            const pipe = holdImport()
            verify(labels.every(l => !menuEntry(l).enabled), "every transfer entry is off while one runs")
            verify(menuEntry("Add Note").enabled, "the other entries stay on")
            // Neither key starts a second job.
            keyClick(Qt.Key_E, Qt.ControlModifier)
            keyClick(Qt.Key_I, Qt.ControlModifier)
            compare(flow(home).choice.isOpen, false)

            verify(TestSupport.feedPipe(pipe, twoNoteBackup))
            idle()
            verify(labels.every(l => menuEntry(l).enabled), "the entries are on again")
            keyClick(Qt.Key_Escape)
        }

        function test_choicesOpenTheirDialogs_data() {
            return [
                { tag: "Ctrl+E, backup file", key: Qt.Key_E, title: "Export Notes", answer: 0,
                  answers: ["Plovi.Notes Backup (.json)", "Folder of Markdown Files"], dialog: "exportDialog" },
                { tag: "Ctrl+E, Markdown folder", key: Qt.Key_E, title: "Export Notes", answer: 1,
                  answers: ["Plovi.Notes Backup (.json)", "Folder of Markdown Files"], dialog: "markdownDialog" },
                { tag: "Ctrl+I, files", key: Qt.Key_I, title: "Import Notes", answer: 0,
                  answers: ["Choose Files…", "Choose a Folder…"], dialog: "importDialog" },
                { tag: "Ctrl+I, folder", key: Qt.Key_I, title: "Import Notes", answer: 1,
                  answers: ["Choose Files…", "Choose a Folder…"], dialog: "importFolderDialog" },
            ]
        }

        function test_choicesOpenTheirDialogs(data) {
            const home = makeHome()
            const choice = flow(home).choice
            keyClick(data.key, Qt.ControlModifier)
            verify(choice.isOpen)
            compare(Helpers.findByName(choice, "choiceTitle").text, data.title)
            compare(choice.choices.map(c => c.text), data.answers)
            // The first answer is the default: it has the keyboard.
            tryVerify(() => Helpers.findByName(choice, "choice0").activeFocus, 10000, "the first answer has the keyboard")
            compare(home.takesShortcuts, false, "home takes no keys under the question")

            for (let i = 0; i < data.answer; ++i)
                keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Return)
            compare(choice.isOpen, false)
            const dialog = flow(home)[data.dialog]
            tryCompare(dialog, "visible", true, 10000, "the dialog is open")
            if (data.dialog === "exportDialog") {
                const today = Qt.formatDate(new Date(), "yyyy-MM-dd")
                verify(dialog.selectedFile.toString().endsWith("/plovi-notes-" + today + ".json"),
                       dialog.selectedFile.toString())
                compare(dialog.nameFilters, ["Plovi.Notes backups (*.json)"])
            }
            if (data.dialog === "importDialog")
                compare(dialog.nameFilters[0], "All supported (*.json *.zip *.md *.markdown *.txt)")
            dialog.reject()
            tryCompare(dialog, "visible", false)
            compare(transfer.busy, false, "a dialog closed without a choice starts nothing")
        }

        function test_escapeLeavesTheChoice() {
            const home = makeHome()
            const choice = flow(home).choice
            const field = Helpers.findByName(home, "searchField")
            field.forceActiveFocus()
            verify(field.activeFocus)
            keyClick(Qt.Key_I, Qt.ControlModifier)
            verify(choice.isOpen)
            keyClick(Qt.Key_Escape)
            compare(choice.isOpen, false)
            tryVerify(() => field.activeFocus, 10000, "the keyboard is back where it was")
            compare(transfer.busy, false)
        }

        function test_restoreAsksMergeOrReplace_data() {
            return [
                { tag: "merge", answer: 0, titles: ["Fence repair", "Kept note", "Seed catalogue"], before: false },
                { tag: "replace", answer: 1, titles: ["Fence repair", "Seed catalogue"], before: true },
            ]
        }

        function test_restoreAsksMergeOrReplace(data) {
            const home = makeHome()
            home.noteStore.addNote("Kept note", "", Categories.other)
            const backup = writeFixture("garden.json", twoNoteBackup)
            const keptBefore = () => TestSupport.filesIn(transfer.backupFolder).filter(f => f.indexOf("before-restore") >= 0)
            for (const f of keptBefore())
                verify(TestSupport.removeFile(transfer.backupFolder + "/" + f))

            const menu = Helpers.findAll(home, it => it.hasOwnProperty("entries"))[0]
            menu.entries[5].action()
            const restoreDialog = flow(home).restoreDialog
            tryCompare(restoreDialog, "visible", true, 10000, "the backup is asked for")
            restoreDialog.reject()
            // What the dialog does with the file the user picked.
            flow(home).askRestore(TestSupport.fileUrl(backup))
            const choice = flow(home).choice
            verify(choice.isOpen)
            compare(Helpers.findByName(choice, "choiceMessage").text, "How should the notes in garden.json come back?")
            compare(choice.choices.map(c => c.text), ["Merge with My Notes", "Replace All Notes"])
            compare(choice.choices.map(c => c.destructive === true), [false, true])
            verify(choice.choices[1].detail.indexOf("first saved to the backups folder") >= 0)

            Helpers.waitForLayout(testCase)
            mouseClick(Helpers.findByName(choice, "choice" + data.answer))
            tryVerify(() => notice(home).visible, 10000, "the summary shows")
            compare(titles(home), data.titles)
            verify(noticeText(home).startsWith("Imported 2 notes"), noticeText(home))
            compare(keptBefore().length, data.before ? 1 : 0, "the notes before a replace are kept in the backups folder")
        }

        function test_progressAndCancel() {
            const home = makeHome()
            const progress = flow(home).progress
            const pipe = holdImport()
            tryCompare(progress, "opacity", 1, 10000, "the progress card shows")
            compare(Helpers.findByName(progress, "transferProgressTitle").text, "Importing…")
            const bar = Helpers.findByName(progress, "transferProgressBar")
            compare(bar.indeterminate, transfer.progress < 0)
            const cancel = Helpers.findByName(progress, "transferCancel")
            tryVerify(() => cancel.activeFocus, 10000, "Cancel has the keyboard")
            verify(cancel.enabled)
            compare(home.isSheetOpen, true, "the screen under it takes no input")

            mouseClick(cancel)
            verify(TestSupport.feedPipe(pipe, twoNoteBackup))
            tryVerify(() => notice(home).visible, 10000, "the summary shows")
            compare(noticeText(home), "Import cancelled. Nothing was changed.")
            compare(home.noteStore.noteCount, 0, "a cancelled import changes nothing")
            tryCompare(progress, "visible", false)
            // The keyboard left the progress card for the notice.
            tryVerify(() => Helpers.findByName(notice(home), "noticeDismiss").activeFocus, 10000,
                      "the notice's Dismiss has the keyboard")
            keyClick(Qt.Key_Space)
            tryCompare(notice(home), "visible", false)
            tryVerify(() => Helpers.findByName(home, "searchField").activeFocus, 10000, "the keyboard went on to search")
        }

        function test_import_data() {
            return [
                { tag: "a backup", name: "notes.json", text: twoNoteBackup,
                  titles: ["Fence repair", "Seed catalogue"], ok: true,
                  summary: "Imported 2 notes and 0 categories; 0 already there; 0 could not be read" },
                { tag: "a file that is no backup", name: "broken.json", text: "{\"format\":\"plovi-notes-backup\",\"notes\":[",
                  titles: [], ok: false,
                  summary: "Imported 0 notes and 0 categories; 0 already there; 1 could not be read\nCouldn't read: broken.json" },
                // The name is shown as it is, never as markup.
                { tag: "a name that looks like markup", name: "<b>bold<b> &amp; co.json", text: "not JSON",
                  titles: [], ok: false,
                  summary: "Imported 0 notes and 0 categories; 0 already there; 1 could not be read\nCouldn't read: <b>bold<b> &amp; co.json" },
            ]
        }

        function test_import(data) {
            const home = makeHome()
            const path = writeFixture(data.name, data.text)
            verify(transfer.importFrom([TestSupport.fileUrl(path)]))
            tryVerify(() => notice(home).visible, 10000, "the summary shows")
            compare(noticeText(home), data.summary)
            compare(flow(home).summaryOk, data.ok)
            compare(Helpers.findByName(notice(home), "noticeText").textFormat, Text.PlainText)
            compare(titles(home), data.titles)
            // Screen readers are told: the notice is a notification in the tree with its text.
            tryCompare(notice(home), "exposed", true, 10000, "the notice is told to screen readers")
            compare(notice(home).Accessible.name, data.summary)
        }

        function test_exportWritesABackupThatImportsBack() {
            const home = makeHome()
            home.noteStore.addNote("Seed catalogue", "Tomatoes", Categories.personal)
            home.noteStore.addNote("Fence repair", "Nails", Categories.work)
            const path = TestSupport.makeTempDir() + "/plovi-notes-test.json"
            verify(transfer.exportTo(TestSupport.fileUrl(path)))
            tryVerify(() => notice(home).visible, 10000, "the summary shows")
            compare(noticeText(home), "Exported 2 notes to " + path + ".")
            verify(TestSupport.fileExists(path))

            TestSupport.resetDefaults(false)
            tryCompare(home.filteredNotes, "count", 0)
            verify(transfer.importFrom([TestSupport.fileUrl(path)]))
            tryVerify(() => titles(home).length === 2, 10000, "the notes are back on the list")
            compare(titles(home), ["Fence repair", "Seed catalogue"])
            tryVerify(() => noticeText(home).startsWith("Imported 2 notes"), 10000, "the import's summary shows")
        }

        function test_drop_data() {
            return [
                { tag: "a backup file", file: true, sheet: false, taken: true },
                { tag: "a web address", file: false, sheet: false, taken: false },
                { tag: "while a sheet is open", file: true, sheet: true, taken: false },
            ]
        }

        function test_drop(data) {
            const home = makeHome()
            if (data.sheet)
                home.isAddingNote = true
            const path = writeFixture("dropped.json", twoNoteBackup)
            const url = data.file ? TestSupport.fileUrl(path) : "https://example.org/notes.json"
            const overlay = Helpers.findByName(home, "dropOverlay")
            compare(TestSupport.dragFiles(home, [url], 100, 300, "enter"), data.taken)
            if (data.taken) {
                tryCompare(overlay, "opacity", 1, 10000, "the drop layer shows")
                compare(Helpers.findByName(overlay, "dropText").text, "Drop to import")
            } else {
                compare(overlay.visible, false)
            }
            compare(TestSupport.dragFiles(home, [url], 100, 300, "drop"), data.taken)
            tryCompare(overlay, "visible", false)
            if (data.taken) {
                tryVerify(() => titles(home).length === 2, 10000, "the dropped notes are on the list")
                tryVerify(() => notice(home).visible, 10000, "the summary shows")
            } else {
                compare(transfer.busy, false)
                compare(home.noteStore.noteCount, 0)
            }
        }

        function test_whichEndingsAreTold_data() {
            return [
                { tag: "backup done", job: TransferController.Backup, ok: true, shown: false },
                { tag: "backup failed", job: TransferController.Backup, ok: false, shown: true },
                { tag: "import done", job: TransferController.Import, ok: true, shown: true },
                { tag: "export failed", job: TransferController.Export, ok: false, shown: true },
                { tag: "restore done", job: TransferController.Restore, ok: true, shown: true },
            ]
        }

        function test_whichEndingsAreTold(data) {
            const home = makeHome()
            const message = "Line one <b>not bold</b>\nLine two"
            transfer.finished(data.job, message, data.ok)
            compare(notice(home).shown, data.shown)
            if (data.shown) {
                compare(noticeText(home), message)
                compare(notice(home).symbol, data.ok ? "checkmark.circle.fill" : "exclamationmark.triangle")
            }
        }

        function test_automaticBackupsStartOnceLoaded() {
            makeHome()
            tryVerify(() => !isNaN(transfer.lastBackup.getTime()), 10000, "a backup was written")
            verify(TestSupport.filesIn(transfer.backupFolder).some(f => /^plovi-notes-.*\.json$/.test(f)))
        }
    }
}
