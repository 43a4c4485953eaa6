import QtQuick
import Qt5Compat.GraphicalEffects
import Plovi

// The card of one note in the home list: category symbol, title, the first two lines of
// the body and the category badge, with a delete button at the trailing edge. A tap
// anywhere but the delete button asks for the note to be opened (`selectNote`). The card is
// one stop for the keyboard and for assistive technology: the delete button takes no focus
// of its own, and is offered as the card's action "Delete"; Delete or Backspace on the card
// does the same.
PlainButton {
    id: card

    property var note
    property NoteStore noteStore
    // Runs a store change so that the list animates it (the home screen passes its own).
    property var withAnimation: function (change) { change() }

    signal selectNote(var note)
    // After the trash button deleted the note that stood at `position` in the store.
    signal deleted(var note, int position)
    // After the delete button removed the note; `visibly` when the keyboard was on it, so the
    // next place for the keyboard can show its focus ring.
    signal noteDeleted(bool visibly)

    readonly property var category: note ? note.category : null
    readonly property color tint: Theme.categoryColor(category)

    // The title as the card shows it: whole up to `titleLength` characters (many lines of
    // the card), else that much and a truncation mark, so a title of megabytes costs the
    // card no more than a long one. The excerpt is bounded the same way by the note.
    readonly property int titleLength: 500
    readonly property string shownTitle: note ? cutText(note.title, titleLength) : ""

    // `text` up to about `length` characters and "…" when it was cut. The cut never falls
    // inside a surrogate pair, nor between a letter and a combining mark, variation selector
    // or joiner after it.
    function cutText(text, length) {
        if (text.length <= length)
            return text
        const joins = code => (code & 0xFC00) === 0xDC00
                      || (code >= 0x0300 && code <= 0x036F) || (code >= 0x1AB0 && code <= 0x1AFF)
                      || (code >= 0x1DC0 && code <= 0x1DFF) || (code >= 0x20D0 && code <= 0x20FF)
                      || (code >= 0xFE00 && code <= 0xFE0F) || (code >= 0xFE20 && code <= 0xFE2F)
                      || code === 0x200D
        let end = length
        while (end > 0 && joins(text.charCodeAt(end)))
            --end
        return text.substring(0, end) + "…"
    }

    padding: Theme.padding
    focusRadius: 10
    text: shownTitle
    // Read out after the title: the start of the body, as the card shows it.
    Accessible.description: note ? note.excerpt : ""
    AccessibleState.actions: [qsTrId("delete")]
    AccessibleState.onActionRequested: name => card.deleteNote()

    // Deletes the card's note, found in the store by its id (never by list position);
    // nothing happens when the store no longer has it.
    function deleteNote() {
        if (!note || !noteStore)
            return
        const gone = note
        const store = noteStore
        const visibly = InputMode.keyboard
        let deleted = false
        let at = -1
        withAnimation(function () {
            at = store.indexOfNote(gone.id)
            if (at >= 0)
                deleted = store.deleteNoteWithId(gone.id)
        })
        if (deleted) {
            card.deleted(gone, at)
            noteDeleted(visibly)
        }
    }

    onClicked: selectNote(note)
    // Delete or Backspace deletes the note, as the delete button does.
    Keys.onPressed: event => {
        if ((event.key === Qt.Key_Delete || event.key === Qt.Key_Backspace) && event.modifiers === Qt.NoModifier) {
            event.accepted = true
            deleteNote()
        }
    }

    // The shadow of the card as drawn, where the renderer can draw effects.
    layer.enabled: Theme.effectsAvailable(GraphicsInfo.api)
    layer.effect: DropShadow {
        horizontalOffset: 0
        verticalOffset: 0
        radius: 5
        samples: 11
        color: Theme.shadowColor
        transparentBorder: true
    }

    background: Rectangle {
        radius: 10
        color: Theme.withOpacity(Theme.secondarySystemBackground, 0.8)
    }

    contentItem: Item {
        implicitHeight: Math.max(column.implicitHeight, trash.implicitHeight)

        // Header, excerpt and badge stacked by bindings alone, not a layout: the card's
        // height must be right the moment the list creates it, or the list places the
        // rows below it by a height that later grows and the cards overlap. A layout (or
        // a positioner) settles only in its polish pass, after the list has placed them.
        Item {
            id: column
            width: parent.width - trash.width - Theme.spacing
            anchors.verticalCenter: parent.verticalCenter
            implicitHeight: badge.y + badge.implicitHeight

            // Header: symbol and title.
            Item {
                id: header
                width: parent.width
                height: Math.max(cardIcon.height, titleText.implicitHeight)

                SymbolIcon {
                    id: cardIcon
                    anchors.verticalCenter: parent.verticalCenter
                    name: card.category ? card.category.icon : ""
                    color: card.tint
                    glowRadius: 10
                    size: Theme.headline + 3
                }
                GlowShadow {
                    source: titleText
                    radius: 5
                    color: card.tint
                }
                Text {
                    id: titleText
                    x: cardIcon.width + Theme.spacing
                    // As wide as the title, up to the room there is: the block stays next to
                    // the icon, and inside it lines align as their own direction says (a
                    // right-to-left title no longer moves to the far edge of a wide box).
                    width: Math.min(implicitWidth, parent.width - x)
                    anchors.verticalCenter: parent.verticalCenter
                    text: card.shownTitle
                    textFormat: Text.PlainText
                    font.pixelSize: Theme.headline
                    font.weight: Font.DemiBold
                    color: Theme.label
                    wrapMode: Text.Wrap
                }
            }

            Text {
                id: excerpt
                y: header.height + 8
                width: parent.width
                text: card.note ? card.note.excerpt : ""
                textFormat: Text.PlainText
                font.pixelSize: Theme.subheadline
                color: Theme.secondaryLabel
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }

            CategoryBadge {
                id: badge
                y: excerpt.y + excerpt.height + 8
                category: card.category
            }
        }

        IconButton {
            id: trash
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            symbol: "trash.circle.fill"
            color: Theme.red
            glowRadius: 10
            size: Theme.title2 + 4
            accessibleName: qsTrId("delete_note_named").arg(card.shownTitle)
            // Clicked only: the keyboard and assistive technology reach it through the card.
            focusPolicy: Qt.NoFocus
            Accessible.ignored: true
            onClicked: card.deleteNote()
        }
    }
}
