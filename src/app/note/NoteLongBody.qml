import QtQuick
import Plovi

// A long note body, shown and edited in pieces of a few thousand characters. Only the
// pieces that come near the visible part of `flickable` are ever laid out, so a body of
// megabytes opens, scrolls and takes keystrokes as quickly as a short one (laying out the
// whole body as one text takes minutes).
//
// The body is cut at line ends, or inside a line that runs on for too long, never inside a
// character; joined() puts the pieces back together as they were cut, with every edit, so
// not a character of the body is lost or added.
Column {
    id: body

    // The body to show; cut into pieces whenever it is set.
    property string text
    property bool editing: false
    // The view that scrolls this body; pieces near its visible part are laid out.
    property Flickable flickable
    property real fontSize: Theme.body
    property int fontWeight: Font.Normal
    property color textColor: Theme.secondaryLabel
    // What assistive technology calls the pieces: their role while read, the field's name
    // while edited.
    property int readerRole: Accessible.StaticText
    property string editorName: qsTrId("content")

    // The pieces, and what followed each where it was cut ("\n" or nothing).
    property var pieces: []
    property var separators: []
    readonly property int pieceLength: 4000
    // Pieces laid out ahead of the visible part, above and below, in pixels.
    readonly property real margin: flickable ? flickable.height : 800

    // The text joined() last gave, until the next text is set: when that is the same text
    // (Done sets the joined body back), the pieces already hold it and are not cut again.
    property string lastJoined

    function joined() {
        lastJoined = TextPieces.join(pieces, separators)
        return lastJoined
    }

    function cut(text) {
        const cutPieces = []
        const cutSeparators = []
        let from = 0
        while (from < text.length) {
            let end = text.length
            let separator = ""
            if (text.length - from > pieceLength) {
                const lineEnd = text.lastIndexOf("\n", from + pieceLength)
                if (lineEnd >= from) {
                    end = lineEnd
                    separator = "\n"
                } else {
                    end = from + pieceLength
                    // Keep a surrogate pair together.
                    const code = text.charCodeAt(end)
                    if (code >= 0xDC00 && code <= 0xDFFF)
                        --end
                }
            }
            cutPieces.push(text.substring(from, end))
            cutSeparators.push(separator)
            from = end + separator.length
        }
        separators = cutSeparators
        pieces = cutPieces
    }

    // Done sets back the very string joined() gave: telling that by identity, not by
    // comparing millions of characters, keeps Done from holding the screen.
    onTextChanged: {
        if (lastJoined.length === 0 || !TextPieces.same(text, lastJoined))
            cut(text)
        lastJoined = ""
    }

    // Marks the pieces near the visible part for laying out; a piece stays laid out once it
    // has been. Finds the first one by bisection over the pieces' positions.
    function layOutVisible() {
        // Not before the view has a size and the pieces have their places (outside a
        // window they never get them, and every piece would seem to be on screen).
        if (!flickable || flickable.height <= 0 || pieces.length === 0 || !body.Window.window)
            return
        const top = flickable.contentY - body.mapToItem(flickable.contentItem, 0, 0).y - margin
        const bottom = top + flickable.height + 2 * margin
        let low = 0
        let high = repeater.count - 1
        while (low < high) {
            const mid = (low + high) >> 1
            const item = repeater.itemAt(mid)
            if (item && item.y + item.height < top)
                low = mid + 1
            else
                high = mid
        }
        // A bounded number per pass: each one laid out moves the others, and the next
        // pass (after the column has placed them again) goes on from there.
        for (let i = low, n = 0; i < repeater.count && n < 8; ++i) {
            const item = repeater.itemAt(i)
            if (!item || item.y > bottom || (i > 0 && item.y === 0))
                break
            if (!item.laidOut) {
                item.laidOut = true
                ++n
            }
        }
    }

    Connections {
        target: body.flickable
        function onContentYChanged() { body.layOutVisible() }
        function onHeightChanged() { body.layOutVisible() }
    }
    // Runs once the pieces have their places (also after a piece laid out has moved them).
    onPositioningComplete: layOutVisible()
    onYChanged: Qt.callLater(layOutVisible)

    Repeater {
        id: repeater
        model: body.pieces.length

        delegate: Item {
            id: piece
            required property int index
            property bool laidOut: false
            width: body.width
            // Until laid out, a guess from the length, about forty characters a line.
            height: loader.item ? loader.item.implicitHeight
                                : Math.max(1, Math.ceil(body.pieces[index].length / 40)) * body.fontSize * 1.3

            Loader {
                id: loader
                width: parent.width
                active: piece.laidOut
                sourceComponent: body.editing ? editor : reader
            }

            Component {
                id: reader
                Text {
                    objectName: "bodyPiece"
                    text: body.pieces[piece.index]
                    textFormat: Text.PlainText
                    Accessible.role: body.readerRole
                    Accessible.name: text
                    font.pixelSize: body.fontSize
                    font.weight: body.fontWeight
                    color: body.textColor
                    wrapMode: Text.Wrap
                }
            }
            Component {
                id: editor
                TextEdit {
                    objectName: "bodyPieceEditor"
                    text: body.pieces[piece.index]
                    textFormat: TextEdit.PlainText
                    font.pixelSize: body.fontSize
                    font.weight: body.fontWeight
                    color: Theme.label
                    selectionColor: Theme.withOpacity(Theme.blue, 0.35)
                    selectedTextColor: Theme.label
                    selectByMouse: true
                    wrapMode: TextEdit.Wrap
                    Accessible.role: Accessible.EditableText
                    Accessible.name: body.editorName
                    // Kept in the pieces as typed; joined() reads them.
                    onTextChanged: body.pieces[piece.index] = text
                }
            }
        }
    }
}
