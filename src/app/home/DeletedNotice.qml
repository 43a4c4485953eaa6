import QtQuick
import Plovi

// The short notice at the bottom of home after a card deleted its note: "Note deleted" with
// an Undo action and its shortcut. It stays for `timeout` milliseconds once nothing holds it
// (the pointer over it, or the keyboard on its Undo button), or until the notes change in
// any other way; Undo, or the Undo shortcut while it shows, takes the note back out of Recently
// Deleted to the position it had, with its id, texts and category, and the store saves that
// at once. The delete itself was saved when it happened.
//
// Screen readers read it out as a notification each time a delete offers Undo: "Note deleted"
// and how to undo; while hidden it is out of the accessible tree.
Rectangle {
    id: notice

    property NoteStore noteStore
    // Long enough to hear it after a screen reader has finished what it was reading.
    property int timeout: 10000
    // The Undo shortcut as the platform writes it ("Ctrl+Z"), shown beside Undo; empty hides it.
    property string shortcutText
    // The pointer or the keyboard is on it: it stays, and its time starts again once let go.
    readonly property bool held: hover.hovered || undoButton.activeFocus
    readonly property bool counting: hideTimer.running
    // The note that was deleted and where it stood in the store, while Undo is offered.
    property var note: null
    property int position: -1
    readonly property bool offered: note !== null

    // After Undo, with the note that came back (at `position` in the store), and whether
    // the keyboard asked for it.
    signal restored(var note, int position, bool byKeyboard)
    // After Undo found the note gone from Recently Deleted.
    signal restoreFailed()

    // In the accessible tree: from an offer until it has faded out.
    property bool exposed: false

    function offer(deletedNote, deletedPosition) {
        note = deletedNote
        position = deletedPosition
        if (!held)
            hideTimer.restart()
        // Shown once the keyboard has moved on to the next card (which the list does on the
        // next turn of the event loop): a screen reader cuts short what it is saying when the
        // focus moves, so the notice must come after that to be heard.
        Qt.callLater(showAfterFocus)
    }

    function showAfterFocus() {
        Qt.callLater(show)
    }

    function show() {
        if (!offered)
            return
        // Shown anew for each delete, so that it is read out even when the notice of the
        // one before is still up (not while the keyboard is on Undo, which hiding would drop).
        if (!undoButton.activeFocus)
            visible = false
        exposed = true
        notice.Accessible.ignored = false
        visible = true
    }

    // Hidden and out of the tree once it has faded out (at once when it never faded in).
    function hideWhenFaded() {
        if (opacity === 0 && !offered) {
            visible = false
            notice.Accessible.ignored = true
            exposed = false
        }
    }
    onOpacityChanged: hideWhenFaded()
    onOfferedChanged: hideWhenFaded()

    onHeldChanged: {
        if (held)
            hideTimer.stop()
        else if (offered)
            hideTimer.restart()
    }

    function withdraw() {
        hideTimer.stop()
        note = null
        position = -1
    }

    // Puts the note back; false when nothing was offered or Recently Deleted no longer
    // holds it. `byKeyboard`: asked for with the keyboard (its shortcut, or Undo focused).
    function undo(byKeyboard) {
        if (!offered || !noteStore)
            return false
        const back = note
        withdraw()
        const at = noteStore.restoreDeleted(back.id)
        if (at < 0) {
            restoreFailed()
            return false
        }
        restored(back, at, byKeyboard === true)
        return true
    }

    width: Math.min(parent ? parent.width - 2 * Theme.padding : 360, 480)
    implicitHeight: Math.max(message.implicitHeight, undoButton.implicitHeight) + 2 * 8
    radius: 14
    // The same dark card in light and dark mode, lifted a little from a dark screen.
    color: Theme.dark ? "#3A3A3C" : "#1C1C1E"
    // The hint's gray and the Undo blue, each as light as reading on this card needs.
    readonly property color hintColor: "#C7C7CC"
    readonly property color undoColor: "#409CFF"
    opacity: offered ? 1 : 0
    visible: false
    Behavior on opacity { NumberAnimation { duration: 200 } }

    Accessible.role: Accessible.Notification
    Accessible.name: exposed ? message.text : ""
    // How to undo, read after "Note deleted": the shortcut where there is one.
    Accessible.description: !exposed ? "" : shortcutText.length > 0 ? qsTrId("undo_hint").arg(shortcutText)
                                                                    : qsTrId("undo")
    Accessible.ignored: true

    // Any later change of the notes (an add, an edit, another delete) ends the offer; the
    // delete that made it came before offer() was called.
    Connections {
        target: notice.noteStore
        enabled: notice.offered
        function onNotesChanged() { notice.withdraw() }
    }

    HoverHandler {
        id: hover
    }

    Timer {
        id: hideTimer
        interval: notice.timeout
        onTriggered: notice.withdraw()
    }

    Text {
        id: message
        objectName: "deletedMessage"
        anchors.left: parent.left
        anchors.leftMargin: Theme.padding
        anchors.right: shortcutHint.visible ? shortcutHint.left : undoButton.left
        anchors.rightMargin: Theme.spacing
        anchors.verticalCenter: parent.verticalCenter
        text: qsTrId("note_deleted")
        textFormat: Text.PlainText
        font.family: Theme.fontFamily
        font.pixelSize: Theme.subheadline
        color: "#FFFFFF"
        wrapMode: Text.Wrap
        elide: Text.ElideRight
        Accessible.ignored: true
    }

    Text {
        id: shortcutHint
        objectName: "undoShortcutHint"
        anchors.right: undoButton.left
        anchors.verticalCenter: parent.verticalCenter
        visible: notice.shortcutText.length > 0
        text: notice.shortcutText
        textFormat: Text.PlainText
        font.family: Theme.fontFamily
        font.pixelSize: Theme.caption
        color: Theme.readableOn(notice.hintColor, [notice.color], false)
        Accessible.ignored: true
    }

    PlainButton {
        id: undoButton
        objectName: "undoButton"
        anchors.right: parent.right
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        padding: 8
        focusRadius: 6
        text: qsTrId("undo")
        // Its shortcut said with it (a disabled Undo says so through its state).
        Accessible.description: notice.shortcutText
        Accessible.ignored: !notice.exposed
        enabled: notice.offered
        onClicked: notice.undo(undoButton.activeFocus)
        contentItem: Text {
            text: undoButton.text
            textFormat: Text.PlainText
            font.family: Theme.fontFamily
            font.pixelSize: Theme.subheadline
            font.weight: Font.DemiBold
            // The dark-mode blue, lightened where this card needs it.
            color: Theme.readableOn(notice.undoColor, [notice.color], false)
            opacity: undoButton.pressed ? 0.5 : 1
            verticalAlignment: Text.AlignVCenter
        }
    }
}
