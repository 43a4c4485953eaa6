import QtQuick

// Tells assistive technology about a change that takes no focus of its own, such as the
// number of notes after a search. Qt 6.4 has no live regions in QML, so each message is a
// notification that appears: screen readers (Orca among them) read a notification out when
// it starts showing, with its text, and keep the focus where it is. It draws nothing.
//
// A message appears two turns of the event loop after announce(), once a focus change that
// the same action makes (the screens move the focus on the next turn) is done: a screen
// reader cuts short what it says when the focus moves.
//
// While no message shows it is out of the accessible tree, with no text, so nothing stale
// can be found there; a message stays shown for `holdTime` so a reader that asks for it a
// little later still gets it.
Text {
    id: root

    property int holdTime: 10000
    // The message to show next.
    property string pending: ""

    function announce(message) {
        pending = message
        Qt.callLater(afterFocus)
    }

    function afterFocus() {
        Qt.callLater(show)
    }

    function show() {
        const message = pending
        pending = ""
        // Hidden first, so that the same message said twice appears twice.
        clear()
        if (!message)
            return
        text = message
        // In the tree before it shows: the show is what readers are told about.
        root.Accessible.ignored = false
        visible = true
        hideTimer.restart()
    }

    function clear() {
        hideTimer.stop()
        visible = false
        root.Accessible.ignored = true
        text = ""
    }

    visible: false
    width: 1
    height: 1
    clip: true
    color: "transparent"
    textFormat: Text.PlainText
    Accessible.role: Accessible.Notification
    Accessible.name: text
    Accessible.ignored: true

    Timer {
        id: hideTimer
        interval: root.holdTime
        onTriggered: root.clear()
    }
}
