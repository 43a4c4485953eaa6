import QtQuick
import QtTest
import Plovi
import PloviTest
import "../qmlshared/TestHelpers.js" as Helpers

// A note body long enough to be shown in pieces: it opens with only the pieces on screen
// laid out, scrolls to its end, and comes back from editing with every character kept.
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
        name: "NoteLongBody"
        when: windowShown

        function init() {
            TestSupport.resetDefaults(false)
            store.loadNotes()
        }

        function longBody(view) { return Helpers.find(view, it => it.hasOwnProperty("pieces")) }
        function scroller(view) { return Helpers.find(view, it => it instanceof Flickable) }
        function laidOut(view, name) { return Helpers.findAll(view, it => it.objectName === name && it.visible) }

        function repeat(text, count) {
            let out = ""
            for (let i = 0; i < count; ++i)
                out += text
            return out
        }

        function test_longBody_data() {
            return [
                { tag: "many lines", body: repeat("A line of the body, with words in it. Строка 笔记\n", 5000) },
                { tag: "one line with no end", body: repeat("x", 3999) + repeat("\u{1F600}", 40000) },
                { tag: "empty lines and a trailing newline",
                  body: repeat("\n", 3) + repeat("para\n\n", 8000) + "end\n" },
                { tag: "a long line between short ones",
                  body: "first\n" + repeat("long ", 5000) + "\nlast" },
                // Past a million characters the pieces are joined on a thread of their own.
                { tag: "megabytes", body: repeat("A line of the body, with words in it. Строка 笔记\n", 25000) },
            ]
        }

        function test_longBody(data) {
            store.addNote("Long", data.body, Categories.work)
            const view = createTemporaryObject(detailComponent, window, { note: store.notes[0] })
            const body = longBody(view)
            verify(view.isLongBody)
            verify(body.visible)
            // Cut without a character lost, added or split in two.
            compare(body.joined(), data.body)
            for (const piece of body.pieces) {
                const first = piece.charCodeAt(0)
                verify(!(first >= 0xDC00 && first <= 0xDFFF), "a piece starts inside a character")
            }
            // Only the pieces near the screen are laid out.
            tryVerify(() => laidOut(view, "bodyPiece").length > 0)
            verify(laidOut(view, "bodyPiece").length < body.pieces.length)

            // Scrolling to the end lays out the last piece.
            const flick = scroller(view)
            tryVerify(() => {
                flick.contentY = Math.max(0, flick.contentHeight - flick.height)
                const shown = laidOut(view, "bodyPiece")
                return shown.length > 0 && shown[shown.length - 1].text === body.pieces[body.pieces.length - 1]
            }, 10000, "last piece laid out")

            // Editing: the pieces become editors; done saves the body with the edit and
            // every other character as it was.
            view.edit()
            tryVerify(() => laidOut(view, "bodyPieceEditor").length > 0)
            const editor = laidOut(view, "bodyPieceEditor")[0]
            const index = body.pieces.indexOf(editor.text)
            verify(index >= 0)
            editor.insert(0, "EDIT ")
            const cutBefore = body.pieces
            view.done()
            // The body set back is the one just joined: the pieces are kept, not cut again.
            verify(body.pieces === cutBefore, "the body was cut again")
            // The saved body is the old one with the five characters typed, nothing else.
            const saved = store.notes[0].content
            compare(saved.length, data.body.length + 5)
            const at = saved.indexOf("EDIT ")
            verify(at >= 0)
            compare(saved.slice(0, at) + saved.slice(at + 5), data.body)
            compare(TestSupport.storedNotes()[0].content, saved)
        }

        // A body below the limit keeps the single text and field.
        function test_shortBodyIsOneText() {
            store.addNote("Short", repeat("s", 1000), Categories.work)
            const view = createTemporaryObject(detailComponent, window, { note: store.notes[0] })
            verify(!view.isLongBody)
            verify(!longBody(view).visible)
            compare(Helpers.find(view, it => it.objectName === "bodyText").text, repeat("s", 1000))
        }
    }
}
