import QtQuick
import QtTest
import Plovi
import PloviTest
import "../qmlshared/TestHelpers.js" as Helpers

// Writes a PNG of every screen of the home path (home with notes, each sheet, the colour
// picker, Recently Deleted with its question, a note's earlier versions, an import's progress
// and summary, the restore question) in light and dark, in English, Russian and Chinese, into the build tree, to be looked at. Checks only
// that each picture was taken; what it shows is for a person to judge.
Item {
    id: window
    width: 390
    height: 844

    Component {
        id: homeComponent
        Rectangle {
            property alias home: content
            anchors.fill: parent
            color: Theme.systemBackground
            ContentView { id: content; anchors.fill: parent }
        }
    }

    TestCase {
        id: testCase
        name: "Screenshots"
        when: windowShown

        readonly property var seeds: ({
            "en": { custom: ["Travel", "airplane"], notes: [
                ["Team meeting", "Agenda: budget review, hiring plan and the release date for version 1.1. Bring the numbers from last quarter.", "work"],
                ["Buy milk", "Two bottles, and bread on the way home", "personal"],
                ["App idea", "A note app that glows", "ideas"],
                ["Rome", "Tickets, hotel near Trastevere", "custom"],
                ["Misc", "", "other"] ] },
            "ru": { custom: ["Путешествия", "airplane"], notes: [
                ["Совещание команды", "Повестка: пересмотр бюджета, план найма и дата выпуска версии 1.1. Принести цифры за прошлый квартал.", "work"],
                ["Купить молоко", "Две бутылки и хлеб по дороге домой", "personal"],
                ["Идея приложения", "Заметки, которые светятся", "ideas"],
                ["Рим", "Билеты, гостиница у Трастевере", "custom"],
                ["Разное", "", "other"] ] },
            "zh": { custom: ["旅行", "airplane"], notes: [
                ["团队会议", "议程：预算审查、招聘计划以及 1.1 版的发布日期。带上上个季度的数据。", "work"],
                ["买牛奶", "两瓶，回家路上再买面包", "personal"],
                ["应用创意", "会发光的笔记应用", "ideas"],
                ["罗马", "车票，特拉斯提弗列附近的酒店", "custom"],
                ["杂项", "", "other"] ] },
        })

        function seed(language) {
            TestSupport.resetDefaults(false)
            TestSupport.setLanguage(language)
            const s = seeds[language]
            const writer = TestSupport.newStore()
            const custom = Categories.custom(s.custom[0], s.custom[1], "#AF52DE")
            writer.addCategory(custom)
            const byKey = { "work": Categories.work, "personal": Categories.personal,
                            "ideas": Categories.ideas, "other": Categories.other, "custom": custom }
            for (const n of s.notes)
                writer.addNote(n[0], n[1], byKey[n[2]])
        }

        // True once a sheet is either gone or fully up: slid to its place under the top gap,
        // with the screen behind fully dimmed.
        function sheetSettled(sheet) {
            if (!sheet.visible)
                return true
            if (!sheet.open || !sheet.contentItem)
                return false
            let dimmed = true
            for (let i = 0; i < sheet.children.length; ++i) {
                const layer = sheet.children[i]
                if (layer.hasOwnProperty("color") && layer.opacity !== 1)
                    dimmed = false
            }
            return dimmed && sheet.contentItem.mapToItem(sheet, 0, 0).y === sheet.topGap
        }

        // True once the home screen has stopped moving: laid out, no row transition, every
        // sheet gone or fully up.
        function settled(home) {
            return !Helpers.layoutPending(testCase, window.Window.contentItem) && !home.isAnimatingRows
                   && Helpers.findAll(home, it => it.hasOwnProperty("topGap")).every(sheetSettled)
        }

        function shoot(home, name) {
            tryVerify(() => settled(home), 10000, "the screen has settled for " + name)
            const image = grabImage(window)
            const path = TestSupport.screenshotDir + "/" + name + ".png"
            image.save(path)
            verify(TestSupport.fileExists(path), path)
        }

        function cleanup() {
            Theme.forcedScheme = ""
            AppSettings.textSize = "default"
            TestSupport.setLanguage("en")
        }

        // The screens at large text sizes (the stored choice), to see that rows grow and text
        // wraps or elides without overlapping.
        function test_largeText_data() {
            return [
                { tag: "en-light-150", language: "en", scheme: "light", size: "150" },
                { tag: "en-light-200", language: "en", scheme: "light", size: "200" },
                { tag: "ru-dark-200", language: "ru", scheme: "dark", size: "200" },
                { tag: "zh-light-250", language: "zh", scheme: "light", size: "250" },
            ]
        }

        function test_largeText(data) {
            Theme.forcedScheme = data.scheme
            seed(data.language)
            AppSettings.textSize = data.size
            const holder = createTemporaryObject(homeComponent, window)
            const home = holder.home
            shoot(home, "text-home-" + data.tag)

            home.selectedCategory = Categories.work
            shoot(home, "text-home-filtered-" + data.tag)
            home.selectedCategory = null

            home.isAddingNote = true
            shoot(home, "text-addnote-" + data.tag)
            home.isAddingNote = false

            home.isAddingCategory = true
            shoot(home, "text-addcategory-" + data.tag)
            home.isAddingCategory = false

            home.selectedNote = home.filteredNotes.get(0)
            shoot(home, "text-detail-" + data.tag)
            home.selectedNote = null

            const firstCard = Helpers.findAll(home, it => it.hasOwnProperty("selectNote") && it.visible)[0]
            firstCard.deleteNote()
            const deleted = Helpers.findAll(home, it => it.objectName === "deletedNotice")[0]
            tryVerify(() => deleted.opacity === 1, 10000, "the deleted notice shows")
            shoot(home, "text-home-deleted-" + data.tag)
            verify(deleted.undo())
        }

        function test_screens_data() {
            const rows = []
            for (const language of ["en", "ru", "zh"])
                for (const scheme of ["light", "dark"])
                    rows.push({ tag: language + "-" + scheme, language: language, scheme: scheme })
            return rows
        }

        function test_screens(data) {
            Theme.forcedScheme = data.scheme
            seed(data.language)
            const holder = createTemporaryObject(homeComponent, window)
            const home = holder.home
            const suffix = data.language + "-" + data.scheme
            shoot(home, "home-" + suffix)

            // The ⋯ menu with every entry and its shortcut.
            const menu = Helpers.findAll(home, it => it.hasOwnProperty("entries") && it.hasOwnProperty("isOpen"))[0]
            menu.clicked()
            tryVerify(() => menu.isOpen && menu.openness === 1, 5000, "the menu opens")
            shoot(home, "menu-" + suffix)
            menu.clicked()
            tryVerify(() => !menu.isOpen, 5000, "the menu closes")

            home.selectedCategory = Categories.work
            shoot(home, "home-filtered-" + suffix)
            home.selectedCategory = null

            home.isAddingNote = true
            shoot(home, "addnote-" + suffix)
            home.isAddingNote = false

            home.isAddingCategory = true
            shoot(home, "addcategory-" + suffix)
            // The colour picker over the form, worked from the keyboard (its focus ring shows).
            const addCategory = Helpers.findAll(home, it => it.hasOwnProperty("isChoosingColor"))[0]
            addCategory.openColorPicker()
            const picker = Helpers.findAll(addCategory, it => it.hasOwnProperty("swatches"))[0]
            picker.keyboardInUse = true
            // Its preview and slider tracks are drawn a frame after they are shown.
            tryVerify(() => Helpers.findAll(picker, it => it.hasOwnProperty("painted")).every(it => it.painted),
                      10000, "the picker's colours are drawn")
            shoot(home, "colorpicker-" + suffix)
            home.isAddingCategory = false

            home.selectedNote = home.filteredNotes.get(0)
            shoot(home, "detail-" + suffix)
            // The same sheet in editing mode.
            const walk = it => {
                if (it.hasOwnProperty("isEditing") && it.hasOwnProperty("noteStore"))
                    return it
                for (let i = 0; i < it.children.length; ++i) {
                    const found = walk(it.children[i])
                    if (found)
                        return found
                }
                return null
            }
            walk(home).edit()
            shoot(home, "detail-editing-" + suffix)
            home.selectedNote = null

            // The notice after a delete, with its Undo.
            const firstCard = Helpers.findAll(home, it => it.hasOwnProperty("selectNote") && it.visible)[0]
            firstCard.deleteNote()
            const deleted = Helpers.findAll(home, it => it.objectName === "deletedNotice")[0]
            tryVerify(() => deleted.opacity === 1, 10000, "the deleted notice shows")
            shoot(home, "home-deleted-" + suffix)
            verify(deleted.undo())

            home.searchQuery = data.language === "en" ? "milk" : data.language === "ru" ? "молоко" : "牛奶"
            shoot(home, "home-search-" + suffix)
            home.searchQuery = ""

            // Recently Deleted: three notes deleted a few days apart, then its Delete All question.
            const store = home.noteStore
            TestSupport.setClock(store, new Date(Date.UTC(2026, 11, 1, 9, 30)))
            for (const title of [seeds[data.language].notes[4][0], seeds[data.language].notes[1][0]]) {
                Helpers.waitForLayout(testCase)
                Helpers.findAll(home, it => it.hasOwnProperty("selectNote") && it.visible)
                       .find(c => c.note.title === title).deleteNote()
                TestSupport.advanceClock(4 * 24 * 60)
            }
            home.isShowingRecentlyDeleted = true
            shoot(home, "recentlydeleted-" + suffix)
            const deletedView = Helpers.findAll(home, it => it.hasOwnProperty("topGap"))[3].contentItem
            deletedView.deleteAll()
            shoot(home, "recentlydeleted-deleteall-" + suffix)
            deletedView.question.cancel()
            deletedView.searchQuery = "zzz"
            // The rows that leave have faded out.
            tryVerify(() => Helpers.findAll(deletedView.list.contentItem, it => it.hasOwnProperty("daysLeftText")
                                                && it.visible && it.opacity > 0).length === 0,
                      10000, "the rows have gone")
            shoot(home, "recentlydeleted-nomatch-" + suffix)
            home.isShowingRecentlyDeleted = false

            // Earlier versions of the first note: two edits eleven minutes apart.
            const first = store.notes[0]
            store.updateNote(first.id, first.title + " (2)", first.content + " …", first.category)
            TestSupport.advanceClock(11)
            store.updateNote(first.id, first.title + " (3)", first.content, Categories.ideas)
            home.selectedNote = home.filteredNotes.get(0)
            shoot(home, "detail-versions-button-" + suffix)
            home.isShowingVersions = true
            shoot(home, "earlierversions-" + suffix)
            home.isShowingVersions = false
            home.selectedNote = null
            TestSupport.setClock(store, new Date(NaN))
        }

        // Import, export and restore: the progress card of an import held running (it reads a
        // named pipe until the test writes it), the notice with what it came to, and the
        // question a restore asks.
        function test_transfer_data() {
            return test_screens_data()
        }

        function test_transfer(data) {
            Theme.forcedScheme = data.scheme
            seed(data.language)
            const holder = createTemporaryObject(homeComponent, window)
            const home = holder.home
            const suffix = data.language + "-" + data.scheme
            const transfer = AppData.transfer
            tryVerify(() => !transfer.busy, 10000, "the automatic backup is done")
            const flow = Helpers.findByName(home, "transfers")

            const folder = TestSupport.makeTempDir()
            const pipe = folder + "/notes.json"
            verify(TestSupport.makePipe(pipe))
            verify(transfer.importFrom([TestSupport.fileUrl(pipe)]))
            tryCompare(flow.progress, "opacity", 1, 10000, "the progress card shows")
            shoot(home, "transfer-progress-" + suffix)

            const title = seeds[data.language].notes[0][0]
            verify(TestSupport.feedPipe(pipe, JSON.stringify({ format: "plovi-notes-backup", version: 1, notes: [
                { id: "0C4E7A12-5B3D-4F6A-8E9C-1D2B3A4C5E01", title: title, content: "", category: { work: {} } },
                { id: "0C4E7A12-5B3D-4F6A-8E9C-1D2B3A4C5E02", title: title + " 2", content: "", category: { ideas: {} } }
            ] })))
            const notice = Helpers.findByName(home, "transferNotice")
            tryVerify(() => notice.visible && !transfer.busy, 10000, "the summary shows")
            tryCompare(flow.progress, "visible", false)
            shoot(home, "transfer-summary-" + suffix)
            flow.summary = ""

            flow.askRestore(TestSupport.fileUrl(folder + "/plovi-notes-2026-12-01.json"))
            shoot(home, "restore-choice-" + suffix)
            flow.choice.cancel()

            flow.startExport()
            shoot(home, "export-choice-" + suffix)
            flow.choice.cancel()
        }
    }
}
