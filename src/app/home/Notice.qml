import QtQuick
import QtQuick.Layouts
import Plovi

// One notice: a warning sign, a plain text, an optional action and a button that dismisses
// it; its buttons take Tab focus. `shown` puts it on screen. Screen readers read it out as a
// notification, with its text, each time it appears and each time its text changes while it
// shows; while hidden it is out of the accessible tree altogether.
Rectangle {
    id: notice

    property string text
    property string actionText: ""
    property bool shown: false

    signal actionTriggered()
    signal dismissed()

    Layout.fillWidth: true
    Layout.leftMargin: Theme.padding
    Layout.rightMargin: Theme.padding
    implicitHeight: Math.max(content.height, dismissButton.height) + 2 * 12
    radius: 12
    color: Theme.withOpacity(Theme.orange, Theme.dark ? 0.22 : 0.14)
    border.color: Theme.withOpacity(Theme.orange, 0.5)
    border.width: 1

    visible: false
    Accessible.role: Accessible.Notification
    Accessible.name: shown ? text : ""
    Accessible.ignored: true

    // In the tree before it shows, and out of it once hidden: readers are told of the show.
    function present() {
        if (shown) {
            notice.Accessible.ignored = false
            visible = true
        } else {
            visible = false
            notice.Accessible.ignored = true
        }
    }
    onShownChanged: present()
    Component.onCompleted: present()
    // New text in a notice already shown is a new notice: shown again, so it is read out;
    // not while the keyboard is on one of its buttons, which hiding would take it from.
    onTextChanged: {
        if (visible && !dismissButton.activeFocus && !actionButton.activeFocus) {
            visible = false
            visible = true
        }
    }

    // Plain anchors rather than nested layouts: the wrapped text's height follows the
    // notice's width, which nested layouts would keep re-polishing.
    SymbolIcon {
        id: sign
        x: 12
        y: 12
        name: "exclamationmark.triangle"
        color: Theme.orange
        size: Theme.iconSize
        Accessible.ignored: true
    }

    IconButton {
        id: dismissButton
        objectName: "noticeDismiss"
        anchors.right: parent.right
        anchors.rightMargin: 10
        y: 10
        symbol: "xmark.circle.fill"
        color: Theme.gray
        size: 22
        accessibleName: qsTrId("dismiss")
        Accessible.ignored: !notice.shown
        onClicked: notice.dismissed()
    }

    Column {
        id: content
        x: sign.x + sign.width + 10
        y: 12
        width: dismissButton.x - 8 - x
        spacing: 6

        Text {
            objectName: "noticeText"
            width: parent.width
            text: notice.text
            textFormat: Text.PlainText
            wrapMode: Text.WrapAtWordBoundaryOrAnywhere
            font.family: Theme.fontFamily
            font.pixelSize: Theme.subheadline
            color: Theme.label
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            Accessible.ignored: !notice.shown
        }

        TextButton {
            id: actionButton
            objectName: "noticeAction"
            visible: notice.actionText !== ""
            x: -8
            text: notice.actionText
            emphasized: true
            Accessible.ignored: !notice.shown || notice.actionText === ""
            onClicked: notice.actionTriggered()
        }
    }
}
