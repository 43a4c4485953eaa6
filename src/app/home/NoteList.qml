import QtQuick
import Plovi
import QtQuick.Controls.Basic

// The home page's list of notes: one card per note of the model, in its order, moved
// through by the keyboard (arrows, Page Up and Down, Ctrl+Home and Ctrl+End). The list is
// one Tab stop: Tab enters it at the current card (the one the keyboard was on last); Delete
// or Backspace on a card deletes its note (the card's own keys). Rows slide and fade in and out while a
// change runs through `withAnimation`. What a card asks for (open its note, its note
// deleted) is passed on to the page.
ListView {
    id: noteList

    property NoteStore noteStore
    // Runs a change so that the rows it adds or removes slide and fade (the page's own).
    property var withAnimation: function (change) { change() }
    // True while a change made through withAnimation runs: rows slide and fade.
    property bool isAnimatingRows: false

    // A card was tapped: open its note.
    signal noteSelected(var note)
    // A card's delete button deleted the note that stood at `position` in the store.
    signal noteRemoved(var note, int position)
    // The card at `index` is gone after its delete button; `visibly` when the keyboard was
    // on it.
    signal rowRemoved(int index, bool visibly)

    clip: true
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {}
    Accessible.role: Accessible.List
    Accessible.name: qsTrId("note_count", count)

    // Puts the keyboard on the card at `index`, scrolled into view; false when there
    // is no such card.
    function focusCard(index, reason) {
        if (index < 0 || index >= count)
            return false
        positionViewAtIndex(index, ListView.Contain)
        currentIndex = index
        const target = itemAtIndex(index)
        if (!target)
            return false
        target.card.forceActiveFocus(reason === undefined ? Qt.TabFocusReason : reason)
        return true
    }

    // Rows in the item tree in list order, so Tab and assistive technology follow
    // what is on screen after a filter or a delete.
    function sortRows() { FocusOrder.sortChildren(contentItem, "index") }

    // While there are cards one of them is current, so Tab can enter the list.
    onCountChanged: if (count > 0 && currentIndex < 0) currentIndex = 0

    // A row is a focus scope around its card: the view gives the focus to its current row,
    // and it must land on the card.
    delegate: FocusScope {
        id: row
        required property var note
        required property int index
        readonly property Item card: card

        // The row's last place in the list; a removed row's index turns -1.
        property int placeIndex: -1
        Component.onCompleted: {
            placeIndex = index
            Qt.callLater(noteList.sortRows)
        }
        onIndexChanged: {
            if (index >= 0)
                placeIndex = index
            Qt.callLater(noteList.sortRows)
        }

        // Up and Down go to the neighbouring card, Page Up and Page Down a screenful
        // further, Home and End to the ends; at an end the focus stays where it is.
        readonly property int pageStep: Math.max(1, Math.floor(noteList.height / Math.max(1, height)))
        Keys.onUpPressed: noteList.focusCard(Math.max(0, index - 1))
        Keys.onDownPressed: noteList.focusCard(Math.min(noteList.count - 1, index + 1))
        Keys.onPressed: event => {
            let target = -1
            if (event.key === Qt.Key_PageUp)
                target = Math.max(0, index - pageStep)
            else if (event.key === Qt.Key_PageDown)
                target = Math.min(noteList.count - 1, index + pageStep)
            else if (event.key === Qt.Key_Home && event.modifiers === Qt.ControlModifier)
                target = 0
            else if (event.key === Qt.Key_End && event.modifiers === Qt.ControlModifier)
                target = noteList.count - 1
            if (target < 0)
                return
            event.accepted = true
            noteList.focusCard(target)
        }
        // Slides the row for the insert and remove transitions.
        property real slide: 0

        width: noteList.width
        height: card.implicitHeight + 16
        transform: Translate { y: row.slide }

        NoteCardView {
            id: card
            focus: true
            // Only the current card takes Tab (not one on its way out); the others take the
            // keyboard from the arrows and from a click. (Qt keeps a focused item a Tab stop.)
            focusPolicy: row.index === noteList.currentIndex || activeFocus ? Qt.StrongFocus : Qt.ClickFocus
            y: 8
            width: parent.width
            note: row.note
            noteStore: noteList.noteStore
            withAnimation: noteList.withAnimation
            onSelectNote: n => noteList.noteSelected(n)
            onDeleted: (n, position) => noteList.noteRemoved(n, position)
            focusRingInside: true
            // Scrolled into view when it takes the keyboard (Tab or a click included), and made
            // the current card, where Tab comes back into the list.
            onActiveFocusChanged: {
                if (!activeFocus)
                    return
                noteList.positionViewAtIndex(row.index, ListView.Contain)
                if (row.index >= 0)
                    noteList.currentIndex = row.index
            }
            onNoteDeleted: visibly => noteList.rowRemoved(row.placeIndex, visibly)
        }
    }

    // Rows join from below while fading in and leave upwards while fading out,
    // when the change runs inside withAnimation (chip taps, deletes).
    add: Transition {
        enabled: noteList.isAnimatingRows
        NumberAnimation { property: "slide"; from: 60; to: 0; duration: Theme.animationDuration; easing.type: Theme.animationEasing }
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: Theme.animationDuration; easing.type: Theme.animationEasing }
    }
    remove: Transition {
        enabled: noteList.isAnimatingRows
        // Leaving rows pass under the rows that stay, never over their texts.
        PropertyAction { property: "z"; value: -1 }
        NumberAnimation { property: "slide"; from: 0; to: -60; duration: Theme.animationDuration; easing.type: Theme.animationEasing }
        NumberAnimation { property: "opacity"; to: 0; duration: Theme.animationDuration; easing.type: Theme.animationEasing }
    }
    displaced: Transition {
        enabled: noteList.isAnimatingRows
        NumberAnimation { property: "y"; duration: Theme.animationDuration; easing.type: Theme.animationEasing }
        NumberAnimation { property: "opacity"; to: 1; duration: Theme.animationDuration }
        NumberAnimation { property: "slide"; to: 0; duration: Theme.animationDuration }
    }
}
