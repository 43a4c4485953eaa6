import QtQuick
import Plovi

// A question with a few answers and Cancel, as a card over the screen it is laid over: a
// title, a line on what the choice is about, then one button per answer (its name, and a
// line under it on what it does), the first the default. It keeps the keyboard while it is
// open: Tab, Up and Down move between the answers and Cancel; Cancel, Escape or a tap
// outside the card give the keyboard back to where it was. An answer runs only when chosen.
// `choices`: [{ text, detail (optional), destructive (optional), action }].
FocusScope {
    id: root

    property string title
    property string message
    property var choices: []
    readonly property bool isOpen: choices.length > 0
    // Where the keyboard was before the question took it, given back on Cancel.
    property Item focusBefore: null
    property bool focusBeforeVisibly: false

    function ask(questionTitle, questionMessage, questionChoices) {
        if (!isOpen) {
            focusBefore = Window.activeFocusItem
            focusBeforeVisibly = focusBefore !== null && focusBefore.visualFocus === true
        }
        title = questionTitle
        message = questionMessage
        choices = questionChoices
        // The first answer is the default: it has the keyboard first.
        Qt.callLater(function () {
            const first = answers.itemAt(0)
            if (first)
                first.forceActiveFocus(root.focusBeforeVisibly ? Qt.TabFocusReason : Qt.OtherFocusReason)
        })
    }

    function cancel() {
        if (!isOpen)
            return
        choices = []
        const back = focusBefore
        focusBefore = null
        if (back && back.visible && back.enabled)
            back.forceActiveFocus(focusBeforeVisibly ? Qt.TabFocusReason : Qt.OtherFocusReason)
    }

    // Runs the answer at `index`; it then puts the keyboard where it wants it (a file
    // dialog, say).
    function choose(index) {
        if (index < 0 || index >= choices.length)
            return
        const action = choices[index].action
        choices = []
        focusBefore = null
        action()
    }

    // The answer buttons and Cancel, in order, for Tab and the arrow keys.
    function buttonAt(index) {
        return index < answers.count ? answers.itemAt(index) : cancelButton
    }
    readonly property int buttonCount: answers.count + 1

    anchors.fill: parent
    visible: isOpen
    z: 20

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
        objectName: "choiceCard"
        anchors.centerIn: parent
        width: Math.min(parent.width - 2 * Theme.padding, 400)
        height: content.implicitHeight + 2 * Theme.padding
        radius: 14
        color: Theme.elevatedBackground
        border.color: Theme.separator
        border.width: Theme.borderWidth

        Accessible.role: Accessible.Dialog
        Accessible.name: titleText.text
        // Out of the tree while closed, as every closed screen is.
        Accessible.ignored: !root.isOpen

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
                objectName: "choiceTitle"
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
                objectName: "choiceMessage"
                visible: text !== ""
                width: parent.width
                text: root.message
                textFormat: Text.PlainText
                wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                font.family: Theme.fontFamily
                font.pixelSize: Theme.subheadline
                color: Theme.secondaryLabel
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }

            Repeater {
                id: answers
                model: root.choices
                delegate: PlainButton {
                    id: answer
                    required property var modelData
                    required property int index
                    objectName: "choice" + index
                    readonly property string detail: modelData.detail || ""
                    readonly property bool destructive: modelData.destructive === true
                    width: content.width
                    text: modelData.text
                    Accessible.description: detail
                    focusRadius: 10
                    padding: 12
                    KeyNavigation.tab: root.buttonAt(index + 1)
                    KeyNavigation.down: root.buttonAt(index + 1)
                    KeyNavigation.backtab: root.buttonAt((index + root.buttonCount - 1) % root.buttonCount)
                    KeyNavigation.up: index > 0 ? root.buttonAt(index - 1) : null
                    background: Rectangle {
                        radius: 10
                        color: answer.pressed || answer.hovered ? Theme.withOpacity(Theme.gray, 0.3)
                                                                : (Theme.dark ? Theme.systemGray5 : Theme.systemGray6)
                    }
                    contentItem: Column {
                        spacing: 2
                        Text {
                            width: parent.width
                            text: answer.text
                            textFormat: Text.PlainText
                            wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.body
                            // The default answer stands out; one that destroys is red.
                            font.weight: answer.index === 0 ? Font.DemiBold : Font.Normal
                            color: answer.destructive ? Theme.redText : Theme.blueText
                        }
                        Text {
                            visible: text !== ""
                            width: parent.width
                            text: answer.detail
                            textFormat: Text.PlainText
                            wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.footnote
                            color: Theme.secondaryLabel
                        }
                    }
                    onClicked: root.choose(index)
                }
            }

            Flow {
                width: parent.width
                layoutDirection: Qt.RightToLeft
                spacing: Theme.spacing

                TextButton {
                    id: cancelButton
                    objectName: "choiceCancel"
                    text: qsTrId("cancel")
                    KeyNavigation.tab: root.buttonAt(0)
                    KeyNavigation.backtab: root.buttonAt(root.buttonCount - 2)
                    KeyNavigation.up: root.buttonAt(root.buttonCount - 2)
                    onClicked: root.cancel()
                }
            }
        }
    }
}
