import QtQuick
import Plovi

// A question asked before something that cannot be taken back (a delete for good): a title,
// a line on what follows, Cancel and the action, named in red. It covers the screen it is
// laid over and keeps the keyboard while it is open; Cancel, Escape or a tap outside the
// card give the keyboard back to where it was, and the action runs only when chosen (it
// then puts the keyboard where it wants it).
FocusScope {
    id: root

    property string title
    property string message
    property string actionText
    readonly property bool isOpen: pending !== null
    // What the action does, while the question is open.
    property var pending: null
    // Where the keyboard was before the question took it, given back on Cancel.
    property Item focusBefore: null
    property bool focusBeforeVisibly: false

    function ask(questionTitle, questionMessage, questionAction, action) {
        if (!isOpen) {
            focusBefore = Window.activeFocusItem
            focusBeforeVisibly = focusBefore !== null && focusBefore.visualFocus === true
        }
        title = questionTitle
        message = questionMessage
        actionText = questionAction
        pending = action
        // The safe answer has the keyboard first.
        cancelButton.forceActiveFocus(focusBeforeVisibly ? Qt.TabFocusReason : Qt.OtherFocusReason)
    }

    function cancel() {
        if (!isOpen)
            return
        pending = null
        const back = focusBefore
        focusBefore = null
        if (back && back.visible && back.enabled)
            back.forceActiveFocus(focusBeforeVisibly ? Qt.TabFocusReason : Qt.OtherFocusReason)
    }

    function confirm() {
        if (!isOpen)
            return
        const action = pending
        pending = null
        focusBefore = null
        action()
    }

    anchors.fill: parent
    visible: isOpen

    Keys.onEscapePressed: event => {
        root.cancel()
        event.accepted = true
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.sheetDim
    }

    // Nothing under the question takes the pointer while it is open; a tap outside cancels.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
        onWheel: wheel => wheel.accepted = true
        onClicked: root.cancel()
    }

    Rectangle {
        id: card
        objectName: "confirmCard"
        anchors.centerIn: parent
        width: Math.min(parent.width - 2 * Theme.padding, 360)
        height: content.implicitHeight + 2 * Theme.padding
        radius: 14
        color: Theme.elevatedBackground
        border.color: Theme.separator
        border.width: Theme.borderWidth

        Accessible.role: Accessible.Dialog
        Accessible.name: titleText.text

        // Taps on the card stay on it.
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
        }

        Column {
            id: content
            x: Theme.padding
            y: Theme.padding
            width: card.width - 2 * Theme.padding
            spacing: 10

            Text {
                id: titleText
                objectName: "confirmTitle"
                width: parent.width
                text: root.title
                textFormat: Text.PlainText
                wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                font.family: Theme.fontFamily
                font.pixelSize: Theme.headline
                font.weight: Font.DemiBold
                color: Theme.label
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }

            Text {
                objectName: "confirmMessage"
                width: parent.width
                text: root.message
                textFormat: Text.PlainText
                wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                font.family: Theme.fontFamily
                font.pixelSize: Theme.subheadline
                color: Theme.label
                Accessible.role: Accessible.AlertMessage
                Accessible.name: text
            }

            Flow {
                width: parent.width
                layoutDirection: Qt.RightToLeft
                spacing: Theme.spacing

                TextButton {
                    id: actionButton
                    objectName: "confirmAction"
                    text: root.actionText
                    destructive: true
                    emphasized: true
                    KeyNavigation.tab: cancelButton
                    KeyNavigation.backtab: cancelButton
                    onClicked: root.confirm()
                }

                TextButton {
                    id: cancelButton
                    objectName: "confirmCancel"
                    text: qsTrId("cancel")
                    KeyNavigation.tab: actionButton
                    KeyNavigation.backtab: actionButton
                    onClicked: root.cancel()
                }
            }
        }
    }
}
