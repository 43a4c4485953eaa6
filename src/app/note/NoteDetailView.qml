import QtQuick
import Plovi
import QtQuick.Controls.Basic
import QtQuick.Layouts

// One note on a screen of its own, read-only at first. The pencil switches to editing the
// title and body in place; "done" saves them through the store (by the note's id, with its
// category unchanged) and switches back. The read-only mode shows the texts as last saved.
Item {
    id: root

    property NoteStore noteStore
    property var note
    // The texts being shown and edited; taken from the note once, when the screen is built.
    property string title
    property string content
    property bool isEditing: false
    // A body this long is shown and edited in pieces (NoteLongBody): laid out whole, as one
    // text, it would hold the screen for minutes. Decided once, when the screen is built.
    property bool isLongBody: false
    readonly property int longBodyLength: 20000

    readonly property var category: note ? note.category : null
    readonly property color tint: Theme.categoryColor(category)

    Component.onCompleted: {
        if (note) {
            title = note.title
            isLongBody = note.content.length > longBodyLength
            content = note.content
        }
    }

    function edit() {
        isEditing = true
        // Show the start of a long body in its single-line field.
        contentField.cursorPosition = 0
        titleField.forceActiveFocus()
    }

    function done() {
        if (noteStore && note)
            noteStore.updateNote(note.id, title, isLongBody ? (content = longBody.joined()) : content, note.category)
        isEditing = false
        editButton.forceActiveFocus()
    }

    NavigationBar {
        id: navBar
        width: parent.width
        trailingItems: [
            IconButton {
                id: editButton
                visible: !root.isEditing
                symbol: "pencil.circle.fill"
                color: Theme.blue
                size: Theme.title2 + 6
                // Inset like the bar's text buttons (their text sits 8 px inside the button).
                leftPadding: Theme.spacing
                rightPadding: Theme.spacing
                accessibleName: qsTrId("edit")
                onClicked: root.edit()
            },
            TextButton {
                id: doneButton
                visible: root.isEditing
                text: qsTrId("done")
                emphasized: true
                onClicked: root.done()
            }
        ]
    }

    Flickable {
        id: scroller
        anchors.top: navBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentWidth: width
        contentHeight: column.implicitHeight + 2 * Theme.padding
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            x: Theme.padding
            y: Theme.padding
            width: scroller.width - 2 * Theme.padding
            spacing: 16

            // Read-only mode. The header is laid out by hand: a wrapped text inside a
            // RowLayout keeps the height of its first, narrow layout pass.
            Item {
                visible: !root.isEditing
                Layout.fillWidth: true
                Layout.bottomMargin: 8
                implicitHeight: Math.max(detailIcon.height, titleText.implicitHeight)

                SymbolIcon {
                    id: detailIcon
                    anchors.verticalCenter: parent.verticalCenter
                    name: root.category ? root.category.icon : ""
                    color: root.tint
                    glowRadius: 10
                    size: Theme.largeTitle
                }
                GlowShadow {
                    source: titleText
                    radius: 5
                    color: root.tint
                }
                Text {
                    id: titleText
                    x: detailIcon.width + Theme.spacing
                    // As wide as the title, up to the room there is: the block stays next to
                    // the icon, and inside it lines align as their own direction says (a
                    // right-to-left title no longer moves to the far edge of a wide box).
                    width: Math.min(implicitWidth, parent.width - x)
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.title
                    textFormat: Text.PlainText
                    font.pixelSize: Theme.largeTitle
                    font.weight: Font.Bold
                    color: Theme.label
                    wrapMode: Text.Wrap
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
            }

            Text {
                objectName: "bodyText"
                visible: !root.isEditing && !root.isLongBody
                Layout.fillWidth: true
                text: root.isLongBody ? "" : root.content
                textFormat: Text.PlainText
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                font.pixelSize: Theme.body
                color: Theme.secondaryLabel
                wrapMode: Text.Wrap
            }

            // Editing mode.
            ColumnLayout {
                visible: root.isEditing
                Layout.fillWidth: true
                spacing: 8

                Text {
                    text: qsTrId("title")
                    textFormat: Text.PlainText
                    font.pixelSize: Theme.headline
                    font.weight: Font.DemiBold
                    color: Theme.label
                }
                FormTextField {
                    id: titleField
                    Layout.fillWidth: true
                    Layout.bottomMargin: 8
                    font.pixelSize: Theme.title
                    placeholderText: qsTrId("title")
                    label: qsTrId("title")
                    text: root.title
                    onTextEdited: root.title = text
                }
            }

            ColumnLayout {
                visible: root.isEditing
                Layout.fillWidth: true
                spacing: 8

                Text {
                    text: qsTrId("content")
                    textFormat: Text.PlainText
                    font.pixelSize: Theme.headline
                    font.weight: Font.DemiBold
                    color: Theme.label
                }
                FormTextField {
                    id: contentField
                    visible: !root.isLongBody
                    Layout.fillWidth: true
                    placeholderText: qsTrId("content")
                    label: qsTrId("content")
                    text: root.isLongBody ? "" : root.content
                    onTextEdited: root.content = text
                }
            }

            NoteLongBody {
                id: longBody
                visible: root.isLongBody
                Layout.fillWidth: true
                flickable: scroller
                editing: root.isEditing
                text: root.isLongBody ? root.content : ""
            }

            CategoryBadge {
                category: root.category
            }
        }
    }
}
