import QtQuick
import QtTest
import Plovi
import PloviTest
import "../qmlshared/TestHelpers.js" as Helpers

Item {
    id: window
    width: 390
    height: 800

    Component {
        id: detailComponent
        NoteDetailView { anchors.fill: parent; noteStore: store }
    }

    readonly property NoteStore store: AppData.noteStore

    TestCase {
        id: testCase
        name: "NoteDetailView"
        when: windowShown

        function init() {
            TestSupport.resetDefaults(false)
            store.loadNotes()
            store.addNote("Before", "first", Categories.ideas)
            store.addNote("Title", "Body", Categories.work)
            store.addNote("After", "third", Categories.other)
        }

        // Clicks `item` where it shows once the window has been laid out, as a user would:
        // switching modes moves the bar's buttons.
        function click(item) {
            Helpers.waitForLayout(testCase)
            mouseClick(item)
        }

        function pencil(view) { return Helpers.find(view, it => it.symbol === "pencil.circle.fill" && it.hasOwnProperty("accessibleName")) }
        function doneButton(view) { return Helpers.find(view, it => it.hasOwnProperty("emphasized") && it.text === "done") }
        function field(view, placeholder) { return Helpers.find(view, it => it.placeholderText === placeholder) }
        function shownTitle(view) {
            return Helpers.find(view, it => it.hasOwnProperty("textFormat") && it.font.pixelSize === Theme.largeTitle
                                            && it.font.bold && it.visible)
        }

        function test_opensReadOnly() {
            const view = createTemporaryObject(detailComponent, window, { note: store.notes[1] })
            verify(pencil(view).visible)
            verify(!doneButton(view).visible)
            verify(!field(view, "Title").visible)
            compare(shownTitle(view).text, "Title")
            // The body is read out too, not only the title.
            const body = Helpers.find(view, it => it.objectName === "bodyText")
            verify(body.visible)
            compare(body.Accessible.name, store.notes[1].content)
            compare(body.Accessible.role, Accessible.StaticText)
        }

        function test_doneSaves_data() {
            return [
                { tag: "new texts", title: "Renamed", content: "New body" },
                { tag: "empty title is saved", title: "", content: "Body" },
                { tag: "nothing trimmed", title: "  x  ", content: " " },
            ]
        }

        function test_doneSaves(data) {
            const view = createTemporaryObject(detailComponent, window, { note: store.notes[1] })
            click(pencil(view))
            verify(view.isEditing)
            verify(doneButton(view).visible)
            compare(field(view, "Title").text, "Title")
            field(view, "Title").text = data.title
            field(view, "Title").textEdited()
            field(view, "Content").text = data.content
            field(view, "Content").textEdited()
            click(doneButton(view))
            verify(!view.isEditing)
            // Only that note changed, in place, with its id and category.
            compare(store.notes.length, 3)
            compare(store.notes[1].id, view.note.id)
            compare(store.notes[1].title, data.title)
            compare(store.notes[1].content, data.content)
            verify(Categories.equal(store.notes[1].category, Categories.work))
            compare(store.notes[0].title, "Before")
            compare(TestSupport.storedNotes()[1].title, data.title)
            // Read-only mode shows what was saved; the pencil brings back the saved texts.
            compare(shownTitle(view).text, data.title)
            click(pencil(view))
            compare(field(view, "Title").text, data.title)
            compare(field(view, "Content").text, data.content)
        }

        function test_closingWhileEditingKeepsStore() {
            let view = createTemporaryObject(detailComponent, window, { note: store.notes[1] })
            click(pencil(view))
            field(view, "Title").forceActiveFocus()
            keyClick("z")
            compare(view.title, "Titlez")
            view.destroy()
            wait(0)
            compare(store.notes[1].title, "Title")
            view = createTemporaryObject(detailComponent, window, { note: store.notes[1] })
            verify(!view.isEditing)
            compare(shownTitle(view).text, "Title")
        }

        function test_noteGoneFromStore() {
            const note = store.notes[1]
            store.deleteNoteWithId(note.id)
            const view = createTemporaryObject(detailComponent, window, { note: note })
            click(pencil(view))
            click(doneButton(view))
            compare(store.notes.map(n => n.title), ["Before", "After"])
        }

        function test_doneReadsDoneInEveryLanguage_data() {
            return [ { tag: "en", code: "en" }, { tag: "ru", code: "ru" }, { tag: "zh", code: "zh" } ]
        }

        function test_doneReadsDoneInEveryLanguage(data) {
            TestSupport.setLanguage(data.code)
            const view = createTemporaryObject(detailComponent, window, { note: store.notes[1] })
            click(pencil(view))
            verify(doneButton(view))
            compare(doneButton(view).text, "done")
        }

        // The pencil's disc sits as far in from the right edge as the bar's text buttons'
        // text (Done on this screen), not against the edge.
        function test_pencilInsetLikeTextButtons() {
            const view = createTemporaryObject(detailComponent, window, { note: store.notes[1] })
            Helpers.waitForLayout(testCase)
            const disc = pencil(view).contentItem
            const pencilMargin = view.width - disc.mapToItem(view, disc.width, 0).x
            click(pencil(view))
            Helpers.waitForLayout(testCase)
            const doneText = doneButton(view).contentItem
            const doneMargin = view.width - doneText.mapToItem(view, doneText.width, 0).x
            fuzzyCompare(pencilMargin, doneMargin, 1)
            verify(pencilMargin >= 16, "at least 16 px in, was " + pencilMargin)
        }

        // A title of any length opens: whole in one text up to the long-text limit (its
        // glow only while a texture can hold it), in pieces beyond, of which only those on
        // screen are laid out; editing and Done keep every character.
        function test_longTitle_data() {
            const line = "A title that runs on and on "
            return [
                { tag: "short, glowing", title: "Groceries", pieces: false, glow: true },
                { tag: "thousands of characters, no glow", title: line.repeat(200), pieces: false, glow: false },
                { tag: "a megabyte, in pieces", title: line.repeat(37500), pieces: true, glow: false },
            ]
        }

        function test_longTitle(data) {
            store.updateNote(store.notes[1].id, data.title, "Body", Categories.work)
            const view = createTemporaryObject(detailComponent, window, { note: store.notes[1] })
            Helpers.waitForLayout(testCase)
            compare(view.isLongTitle, data.pieces)
            const shown = Helpers.find(view, it => it.hasOwnProperty("textFormat") && it.font.pixelSize === Theme.largeTitle
                                                   && it.font.bold && it.visible)
            const glow = Helpers.find(view, it => it.hasOwnProperty("effectsAvailable") && it.source === shown)
            if (data.pieces) {
                const laidOut = []
                const walk = it => {
                    if (it.objectName === "bodyPiece" && it.visible)
                        laidOut.push(it)
                    for (let i = 0; i < it.children.length; ++i)
                        walk(it.children[i])
                }
                tryVerify(() => { laidOut.length = 0; walk(view); return laidOut.length > 0 }, 10000, "pieces shown")
                verify(laidOut.length < 20, laidOut.length + " pieces laid out")
                verify(data.title.startsWith(laidOut[0].text))
                compare(laidOut[0].Accessible.role, Accessible.Heading)
            } else {
                compare(shown.text, data.title)
                compare(glow.radius > 0, data.glow)
            }
            // A round trip through editing keeps the title as it was.
            click(pencil(view))
            verify(view.isEditing)
            click(doneButton(view))
            verify(!view.isEditing)
            compare(store.notes[1].title.length, data.title.length)
            verify(store.notes[1].title === data.title, "the title is kept")
            compare(TestSupport.storedNotes()[1].title.length, data.title.length)
        }

        // The large title starts next to the category icon whatever its direction.
        function test_titleNextToIcon_data() {
            return [
                { tag: "left to right", title: "Groceries" },
                { tag: "Hebrew", title: "\u05e7\u05e0\u05d9\u05d5\u05ea" },
                { tag: "Arabic", title: "\u0645\u0644\u0627\u062d\u0638\u0627\u062a" },
            ]
        }

        function test_titleNextToIcon(data) {
            store.updateNote(store.notes[1].id, data.title, "Body", Categories.work)
            const view = createTemporaryObject(detailComponent, window, { note: store.notes[1] })
            Helpers.waitForLayout(testCase)
            const title = shownTitle(view)
            compare(title.text, data.title)
            const icon = Helpers.find(view, it => it.hasOwnProperty("glyph") && it.size === Theme.largeTitle)
            const iconRight = icon.mapToItem(view, icon.width, 0).x
            const align = title.effectiveHorizontalAlignment
            const offset = align === Text.AlignRight ? title.width - title.contentWidth
                         : align === Text.AlignHCenter ? (title.width - title.contentWidth) / 2 : 0
            fuzzyCompare(title.mapToItem(view, offset, 0).x, iconRight + Theme.spacing, 1)
        }
    }
}
