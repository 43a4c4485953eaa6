import QtQuick
import Qt5Compat.GraphicalEffects
import Plovi
import QtQuick.Layouts

// The card of one note in the home list: category symbol, title, the first two lines of
// the body and the category badge, with a delete button at the trailing edge. A tap
// anywhere but the delete button asks for the note to be opened (`selectNote`).
PlainButton {
    id: card

    property var note
    property NoteStore noteStore
    // Runs a store change so that the list animates it (the home screen passes its own).
    property var withAnimation: function (change) { change() }

    signal selectNote(var note)
    // After the delete button removed the note; `visibly` when the keyboard was on it, so the
    // next place for the keyboard can show its focus ring.
    signal noteDeleted(bool visibly)

    readonly property var category: note ? note.category : null
    readonly property color tint: Theme.categoryColor(category)

    padding: Theme.padding
    focusRadius: 10
    text: note ? note.title : ""
    // Read out after the title: the start of the body, as the card shows it.
    Accessible.description: note ? note.excerpt : ""

    // Deletes the card's note, found in the store by its id (never by list position);
    // nothing happens when the store no longer has it.
    function deleteNote() {
        if (!note || !noteStore)
            return
        const id = note.id
        const store = noteStore
        const visibly = trash.visualFocus
        let deleted = false
        withAnimation(function () {
            if (store.indexOfNote(id) >= 0)
                deleted = store.deleteNoteWithId(id)
        })
        if (deleted)
            noteDeleted(visibly)
    }

    onClicked: selectNote(note)

    // The shadow of the card as drawn, where the renderer can draw effects.
    layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software && GraphicsInfo.api !== GraphicsInfo.Unknown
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

    // Laid out by hand rather than in a RowLayout, which keeps the height the column had
    // in its first, zero-width pass (wrapped texts are tall then).
    contentItem: Item {
        implicitHeight: Math.max(column.implicitHeight, trash.implicitHeight)

        ColumnLayout {
            id: column
            width: parent.width - trash.width - Theme.spacing
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8

            // Header: symbol and title. Laid out by hand: a wrapped text inside a RowLayout
            // keeps the height of its first, narrow layout pass.
            Item {
                Layout.fillWidth: true
                implicitHeight: Math.max(cardIcon.height, titleText.implicitHeight)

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
                    width: parent.width - x
                    anchors.verticalCenter: parent.verticalCenter
                    text: card.note ? card.note.title : ""
                    textFormat: Text.PlainText
                    font.pixelSize: Theme.headline
                    font.weight: Font.DemiBold
                    color: Theme.label
                    wrapMode: Text.Wrap
                }
            }

            Text {
                id: excerpt
                Layout.fillWidth: true
                text: card.note ? card.note.excerpt : ""
                textFormat: Text.PlainText
                font.pixelSize: Theme.subheadline
                color: Theme.secondaryLabel
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }

            CategoryBadge {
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
            accessibleName: qsTrId("delete_note_named").arg(card.note ? card.note.title : "")
            onClicked: card.deleteNote()
        }
    }
}
