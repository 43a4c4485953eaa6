import QtQuick
import Plovi
import QtQuick.Controls.Basic
import QtQuick.Layouts

// The search field of the home screen with a clear button while the text is not empty.
// `text` is the search text: typing writes it, and the home screen reads and writes it.
Item {
    id: root

    property string text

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
            FormTextField {
                id: field
                anchors.fill: parent
                anchors.margins: 10
                verticalAlignment: TextInput.AlignVCenter
                text: root.text
                placeholderText: qsTrId("search")
                onTextEdited: root.text = text
            }
        }

        IconButton {
            id: clearButton
            visible: root.text.length > 0
            symbol: "xmark.circle.fill"
            color: Theme.gray
            size: 20
            accessibleName: "Clear search"
            onClicked: root.text = ""
        }
    }
}
