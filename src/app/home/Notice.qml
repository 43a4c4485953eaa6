import QtQuick
import QtQuick.Layouts
import Plovi

// One notice: a warning sign, a plain text, an optional action and a button that dismisses
// it; its buttons take Tab focus. `shown` puts it on screen. Screen readers read it out as a
// notification, with its text, a moment after it appears (see settleTime) and each time its
// text changes while it shows; while hidden it is out of the accessible tree altogether.
Rectangle {
    id: notice

    property string text
    property string actionText: ""
    property bool shown: false
    // The sign before the text and the colour of the notice: a warning unless told otherwise.
    property string symbol: "exclamationmark.triangle"
    property color tint: Theme.orange

    signal actionTriggered()
    signal dismissed()

    // Puts the keyboard on the notice (its dismiss button, which reads the notice's text
    // with its name), where a screen reader says what it tells.
    // The keyboard on its Dismiss button, which is described by the notice's text: readers
    // say that text as the focus lands, so the notice is in the tree from then on and is not
    // shown anew for them.
    function takeFocus() {
        settling.stop()
        exposed = true
        notice.Accessible.ignored = false
        toldText = text
        dismissButton.forceActiveFocus(Qt.OtherFocusReason)
    }

    Layout.fillWidth: true
    Layout.leftMargin: Theme.padding
    Layout.rightMargin: Theme.padding
    implicitHeight: Math.max(content.height, dismissButton.height) + 2 * 12
    radius: 12
    color: Theme.withOpacity(tint, Theme.dark ? 0.22 : 0.14)
    border.color: Theme.withOpacity(tint, 0.5)
    border.width: Theme.borderWidth

    visible: false
    Accessible.role: Accessible.Notification
    Accessible.name: exposed ? text : ""
    Accessible.ignored: true

    // How long after it shows readers are told of it. They cut a notification short when the
    // focus moves, which often follows what brought the notice (a sheet that closes after a
    // save that failed), so they are told once that has settled.
    property int settleTime: 800
    // Readers have been told of it: in the accessible tree from then until it hides.
    property bool exposed: false
    // The text they were told.
    property string toldText: ""

    function present() {
        if (shown) {
            visible = true
            if (!exposed)
                settling.restart()
        } else {
            settling.stop()
            visible = false
            exposed = false
            notice.Accessible.ignored = true
            toldText = ""
        }
    }
    onShownChanged: present()
    Component.onCompleted: present()

    // In the tree, then shown anew: the show is what readers are told of. Not shown anew
    // while the keyboard is on one of its buttons, which hiding would take it from.
    function tell() {
        exposed = true
        notice.Accessible.ignored = false
        toldText = text
        if (dismissButton.activeFocus || actionButton.activeFocus)
            return
        visible = false
        visible = true
    }
    Timer {
        id: settling
        interval: notice.settleTime
        onTriggered: if (notice.shown) notice.tell()
    }
    // New text in a notice already told of is a new notice, once the text has settled.
    onTextChanged: Qt.callLater(tellNewText)
    function tellNewText() {
        if (exposed && text !== "" && text !== toldText)
            tell()
    }

    // Plain anchors rather than nested layouts: the wrapped text's height follows the
    // notice's width, which nested layouts would keep re-polishing.
    SymbolIcon {
        id: sign
        x: 12
        y: 12
        name: notice.symbol
        color: notice.tint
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
        size: Theme.title2
        accessibleName: qsTrId("dismiss")
        Accessible.description: notice.text
        Accessible.ignored: !notice.exposed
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
            Accessible.ignored: !notice.exposed
        }

        TextButton {
            id: actionButton
            objectName: "noticeAction"
            visible: notice.actionText !== ""
            x: -8
            text: notice.actionText
            emphasized: true
            Accessible.ignored: !notice.exposed || notice.actionText === ""
            onClicked: notice.actionTriggered()
        }
    }
}
