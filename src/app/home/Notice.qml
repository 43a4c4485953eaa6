import QtQuick
import QtQuick.Layouts
import Plovi

// One notice: a warning sign, a plain text, an optional action and a button that dismisses
// it. Read out as an alert with its text; its buttons take Tab focus.
Rectangle {
    id: notice

    property string text
    property string actionText: ""

    signal actionTriggered()
    signal dismissed()

    // Puts the keyboard on the notice (its dismiss button, which reads the notice's text
    // with its name), where a screen reader says what it tells.
    function takeFocus() {
        dismissButton.forceActiveFocus(Qt.OtherFocusReason)
    }

    Layout.fillWidth: true
    Layout.leftMargin: Theme.padding
    Layout.rightMargin: Theme.padding
    implicitHeight: Math.max(content.height, dismissButton.height) + 2 * 12
    radius: 12
    color: Theme.withOpacity(Theme.orange, Theme.dark ? 0.22 : 0.14)
    border.color: Theme.withOpacity(Theme.orange, 0.5)
    border.width: Theme.borderWidth

    Accessible.role: Accessible.AlertMessage
    Accessible.name: text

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
        size: Theme.title2
        accessibleName: qsTrId("dismiss")
        Accessible.description: notice.text
        onClicked: notice.dismissed()
        Accessible.onPressAction: notice.dismissed()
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
        }

        TextButton {
            objectName: "noticeAction"
            visible: notice.actionText !== ""
            x: -8
            text: notice.actionText
            emphasized: true
            onClicked: notice.actionTriggered()
            Accessible.onPressAction: notice.actionTriggered()
        }
    }
}
