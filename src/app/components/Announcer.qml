import QtQuick

// Tells assistive technology about a change that takes no focus of its own, such as the
// number of notes after a search. Qt 6.4 has no live regions in QML: this is an alert that
// is hidden and shown again with each message, which screen readers read out as it appears.
// It draws nothing.
Text {
    id: root

    function announce(message) {
        visible = false
        text = message
        visible = true
    }

    visible: false
    width: 1
    height: 1
    clip: true
    color: "transparent"
    textFormat: Text.PlainText
    Accessible.role: Accessible.AlertMessage
    Accessible.name: text
}
