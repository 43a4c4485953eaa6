import QtQuick
import Plovi
import QtQuick.Controls.Basic
import QtQuick.Layouts

// The search field of the home screen with a clear button while the text is not empty.
// `text` is the search text: typing writes it, and the home screen reads and writes it.
// Escape in the field clears a search (and is left to others when there is none). A focus
// scope: given the focus, the field has it, with a focus ring while the user is on the
// keyboard.
FocusScope {
    id: root

    property string text
    readonly property alias field: field

    // Puts the keyboard in the field with its text selected (the find shortcut).
    function focusField() {
        field.forceActiveFocus(Qt.ShortcutFocusReason)
        field.selectAll()
    }

    implicitHeight: fieldBox.implicitHeight
    implicitWidth: 200

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: Theme.padding
        anchors.rightMargin: Theme.padding
        spacing: Theme.spacing

        Item {
            id: fieldBox
            Layout.fillWidth: true
            Layout.fillHeight: true
            implicitHeight: field.implicitHeight + 20

            SoftShadow {
                target: plate
                radius: 2
                cornerRadiusOfTarget: 10
                color: Theme.shadowColor
            }
            Rectangle {
                id: plate
                anchors.fill: parent
                radius: 10
                color: Theme.systemGray6
            }
            FocusRing {
                focused: field.activeFocus
                cornerRadius: 10
            }
            FormTextField {
                id: field
                objectName: "searchField"
                focus: true
                anchors.fill: parent
                anchors.margins: 10
                verticalAlignment: TextInput.AlignVCenter
                text: root.text
                placeholderText: qsTrId("search")
                onTextEdited: root.text = text
                Keys.onEscapePressed: event => {
                    if (root.text.length > 0)
                        root.text = ""
                    else
                        event.accepted = false
                }
            }
        }

        IconButton {
            id: clearButton
            visible: root.text.length > 0
            symbol: "xmark.circle.fill"
            color: Theme.gray
            size: Theme.iconSize
            accessibleName: qsTrId("clear_search")
            // The button goes away with the text: the keyboard goes back to the field.
            onClicked: {
                root.text = ""
                field.forceActiveFocus(visualFocus ? Qt.TabFocusReason : Qt.OtherFocusReason)
            }
        }
    }
}
