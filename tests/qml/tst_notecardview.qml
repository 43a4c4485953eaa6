import QtQuick
import QtTest
import Plovi
import PloviTest
import "../qmlshared/TestHelpers.js" as Helpers

Item {
    id: window
    width: 390
    height: 400

    Component {
        id: cardComponent
        NoteCardView { width: window.width; noteStore: store }
    }

    readonly property NoteStore store: AppData.noteStore

    SignalSpy { id: selectSpy; signalName: "selectNote" }

    TestCase {
        id: testCase
        name: "NoteCardView"
        when: windowShown

        function init() {
            TestSupport.resetDefaults(false)
            store.loadNotes()
            selectSpy.clear()
        }

        function makeCard(note) {
            const card = createTemporaryObject(cardComponent, window, { note: note })
            selectSpy.target = card
            Helpers.waitForLayout(testCase)
            return card
        }

        function trashOf(card) {
            let found = null
            const walk = it => {
                if (it.hasOwnProperty("accessibleName") && it.accessibleName.startsWith("Delete note"))
                    found = it
                for (let i = 0; i < it.children.length; ++i)
                    walk(it.children[i])
            }
            walk(card)
            return found
        }

        function texts(card) {
            const found = []
            const walk = it => {
                if (it.hasOwnProperty("maximumLineCount") && it.hasOwnProperty("textFormat") && it.visible)
                    found.push(it)
                for (let i = 0; i < it.children.length; ++i)
                    walk(it.children[i])
            }
            walk(card)
            return found
        }

        // A screen reader hears the title, then the start of the body; the delete button
        // names its note; "Press" on either does what a click does.
        function test_accessibleNamesAndActions() {
            store.addNote("Groceries", "Milk, bread, coffee", Categories.personal)
            store.addNote("Other", "x", Categories.work)
            const card = makeCard(store.notes[0])
            compare(card.Accessible.name, "Groceries")
            compare(card.Accessible.description, "Milk, bread, coffee")
            const trash = trashOf(card)
            compare(trash.Accessible.name, "Delete note Groceries")
            TestSupport.setLanguage("ru")
            compare(trash.Accessible.name, "Удалить заметку «Groceries»")
            TestSupport.setLanguage("en")

            card.Accessible.pressAction()
            compare(selectSpy.count, 1)
            trash.Accessible.pressAction()
            tryCompare(store, "noteCount", 1, 10000)
            compare(store.notes[0].title, "Other")
        }

        function test_tapSelectsTrashDeletesById() {
            store.addNote("First", "a", Categories.work)
            store.addNote("Second", "b", Categories.ideas)
            store.addNote("Third", "c", Categories.other)
            const card = makeCard(store.notes[2])
            // Another change moved the note: the card still deletes its own note.
            store.deleteNoteWithId(store.notes[0].id)
            Helpers.waitForLayout(testCase)
            mouseClick(card, 30, 20)
            compare(selectSpy.count, 1)
            compare(selectSpy.signalArguments[0][0].title, "Third")
            mouseClick(trashOf(card))
            compare(selectSpy.count, 1) // the trash never selects
            compare(store.notes.length, 1)
            compare(store.notes[0].title, "Second")
            compare(TestSupport.storedNotes().map(n => n.title), ["Second"])
        }

        function test_deleteOfGoneNoteDoesNothing() {
            store.addNote("Kept", "x", Categories.work)
            store.addNote("Gone", "y", Categories.work)
            const card = makeCard(store.notes[1])
            store.deleteNoteWithId(store.notes[1].id)
            Helpers.waitForLayout(testCase)
            mouseClick(trashOf(card))
            compare(store.notes.length, 1)
            compare(store.notes[0].title, "Kept")
        }

        function test_keyboard() {
            store.addNote("Keys", "x", Categories.work)
            const card = makeCard(store.notes[0])
            card.forceActiveFocus()
            compare(card.Accessible.name, "Keys")
            keyClick(Qt.Key_Return)
            compare(selectSpy.count, 1)
            // The delete button is no stop of its own: Delete on the card deletes.
            verify(!trashOf(card).activeFocusOnTab)
            keyClick(Qt.Key_Delete)
            compare(store.notes.length, 0)
            compare(selectSpy.count, 1)
        }

        // Assistive technology reaches the delete button as the card's action "Delete"; the
        // button itself is out of its tree.
        function test_deleteIsTheCardsAction() {
            store.addNote("Acted", "x", Categories.work)
            const card = makeCard(store.notes[0])
            compare(card.AccessibleState.actions, ["Delete"])
            verify(trashOf(card).Accessible.ignored)
            card.AccessibleState.actionRequested("Delete")
            compare(store.notes.length, 0)
            compare(selectSpy.count, 0)
        }

        function test_texts_data() {
            return [
                { tag: "two lines at most, truncated", title: "Long", content: "1\n2\n3\n4", truncated: true },
                { tag: "short body", title: "Short", content: "one line", truncated: false },
                { tag: "empty texts stay empty", title: "", content: "", truncated: false },
                { tag: "markup shows as typed", title: "<b>bold</b>", content: "<i>x</i>", truncated: false },
            ]
        }

        function test_texts(data) {
            store.addNote(data.title, data.content, Categories.personal)
            const card = makeCard(store.notes[0])
            const t = texts(card)
            const title = t.find(x => x.font.pixelSize === Theme.headline)
            const excerpt = t.find(x => x.maximumLineCount === 2)
            compare(title.text, data.title)
            compare(excerpt.text, data.content)
            compare(title.textFormat, Text.PlainText)
            compare(excerpt.textFormat, Text.PlainText)
            compare(excerpt.truncated, data.truncated)
            verify(excerpt.lineCount <= 2)
        }

        // A card lays out a bounded start of its title and body, however long the note: a
        // title up to the card's limit shows whole, a longer one its start and "…", never
        // cut inside a character; the card keeps a screenful's height.
        function test_longTextsAreCut_data() {
            const mega = "Megabyte title ".repeat(70000)
            return [
                { tag: "title at the limit, whole", title: "t".repeat(500), content: "body", shown: "t".repeat(500) },
                { tag: "one more, cut", title: "t".repeat(501), content: "body", shown: "t".repeat(500) + "\u2026" },
                { tag: "a megabyte title and body", title: mega, content: mega,
                  shown: mega.substring(0, 500) + "\u2026" },
                { tag: "a surrogate pair at the cut stays whole", title: "t".repeat(499) + "\ud83d\ude00tail",
                  content: "body", shown: "t".repeat(499) + "\u2026" },
                { tag: "a letter keeps its accent", title: "t".repeat(499) + "e\u0301\u0301tail",
                  content: "body", shown: "t".repeat(499) + "\u2026" },
            ]
        }

        function test_longTextsAreCut(data) {
            store.addNote(data.title, data.content, Categories.personal)
            const card = makeCard(store.notes[0])
            const t = texts(card)
            const title = t.find(x => x.font.pixelSize === Theme.headline)
            const excerpt = t.find(x => x.maximumLineCount === 2)
            compare(title.text, data.shown)
            compare(card.Accessible.name, data.shown)
            compare(trashOf(card).accessibleName, "Delete note " + data.shown)
            verify(excerpt.text.length <= 402, excerpt.text.length + " characters in the excerpt")
            verify(excerpt.lineCount <= 2)
            verify(card.height < window.height * 2, "card height " + card.height)
            // The note itself is whole: only the card shows less.
            compare(store.notes[0].title.length, data.title.length)
        }

        function test_customCategoryLooks() {
            const garden = Categories.custom("Garden", "leaf.fill", "#228833")
            store.addNote("Roses", "water", garden)
            const card = makeCard(store.notes[0])
            compare(String(card.tint), "#228833")
            let badge = null, icon = null
            const walk = it => {
                if (it.hasOwnProperty("tint") && it.hasOwnProperty("category") && it !== card)
                    badge = it
                if (it.hasOwnProperty("glyph") && it.name === "leaf.fill")
                    icon = it
                for (let i = 0; i < it.children.length; ++i)
                    walk(it.children[i])
            }
            walk(card)
            compare(badge.Accessible.name, "Garden")
            compare(icon.glyph, "eco")
            compare(String(icon.color), "#228833")
        }

        // The title starts next to its icon whatever its direction, and never runs under
        // the delete button.
        function test_titleNextToIcon_data() {
            return [
                { tag: "left to right", title: "Groceries", short: true },
                { tag: "Hebrew", title: "\u05e7\u05e0\u05d9\u05d5\u05ea \u05dc\u05e9\u05d1\u05d5\u05e2", short: true },
                { tag: "Arabic", title: "\u0645\u0644\u0627\u062d\u0638\u0627\u062a", short: true },
                { tag: "right to left first, then Latin", title: "\u05e9\u05dc\u05d5\u05dd world", short: true },
                { tag: "long right to left, wrapped",
                  title: "\u05e8\u05e9\u05d9\u05de\u05d4 \u05d0\u05e8\u05d5\u05db\u05d4 ".repeat(8), short: false },
            ]
        }

        function test_titleNextToIcon(data) {
            store.addNote(data.title, "body", Categories.work)
            const card = makeCard(store.notes[0])
            const title = texts(card).find(x => x.font.pixelSize === Theme.headline)
            let icon = null
            const walk = it => {
                if (it.hasOwnProperty("glyph") && it.name === card.category.icon)
                    icon = it
                for (let i = 0; i < it.children.length; ++i)
                    walk(it.children[i])
            }
            walk(card)
            const iconRight = icon.mapToItem(card, icon.width, 0).x
            const trashLeft = trashOf(card).mapToItem(card, 0, 0).x
            // Painted extent of the text: its widest line, placed by its effective alignment.
            const align = title.effectiveHorizontalAlignment
            const offset = align === Text.AlignRight ? title.width - title.contentWidth
                         : align === Text.AlignHCenter ? (title.width - title.contentWidth) / 2 : 0
            const left = title.mapToItem(card, offset, 0).x
            const right = left + title.contentWidth
            if (data.short) {
                compare(title.lineCount, 1)
                fuzzyCompare(left, iconRight + Theme.spacing, 1)
            } else {
                verify(title.lineCount > 1)
                verify(left >= iconRight + Theme.spacing - 1, "starts after the icon")
            }
            verify(right <= trashLeft - Theme.spacing + 1, "ends before the delete button")
        }
    }
}
