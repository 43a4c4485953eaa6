import QtQuick
import Plovi
import QtQuick.Layouts

// The form for a new note: title, body and category. Save is enabled only while both
// texts are non-empty as typed (spaces count), stores the note and closes the sheet;
// Cancel closes it and keeps nothing.
Rectangle {
    id: root

    property NoteStore noteStore
    property string title
    property string content
    property var category: Categories.personal

    readonly property bool canSave: title.length > 0 && content.length > 0

    signal dismissRequested()

    function save() {
        if (!canSave || !noteStore)
            return
        noteStore.addNote(title, content, category)
        dismissRequested()
    }

    color: Theme.groupedBackground
    Component.onCompleted: titleField.forceActiveFocus()

    NavigationBar {
        id: navBar
        width: parent.width
        title: qsTrId("new_note")
        largeTitle: true
        leadingItems: [
            TextButton {
                text: qsTrId("cancel")
                onClicked: root.dismissRequested()
            }
        ]
        trailingItems: [
            TextButton {
                id: saveButton
                text: qsTrId("save")
                emphasized: true
                enabled: root.canSave
                onClicked: root.save()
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

        ColumnLayout {
            id: column
            x: Theme.padding
            y: Theme.padding
            width: scroller.width - 2 * Theme.padding
            spacing: 24

            FormSection {
                Layout.fillWidth: true
                header: qsTrId("title")
                headlineHeader: true
                FormTextField {
                    id: titleField
                    Layout.fillWidth: true
                    Layout.margins: 12
                    Layout.leftMargin: Theme.padding
                    Layout.rightMargin: Theme.padding
                    placeholderText: qsTrId("title")
                    label: qsTrId("title")
                    text: root.title
                    onTextEdited: root.title = text
                    KeyNavigation.tab: contentField
                }
            }

            FormSection {
                Layout.fillWidth: true
                header: qsTrId("content")
                headlineHeader: true
                FormTextField {
                    id: contentField
                    Layout.fillWidth: true
                    Layout.margins: 12
                    Layout.leftMargin: Theme.padding
                    Layout.rightMargin: Theme.padding
                    placeholderText: qsTrId("content")
                    label: qsTrId("content")
                    text: root.content
                    onTextEdited: root.content = text
                }
            }

            FormSection {
                Layout.fillWidth: true
                header: qsTrId("category")
                headlineHeader: true
                CategoryView {
                    id: chooser
                    Layout.fillWidth: true
                    categories: root.noteStore ? root.noteStore.categories : []
                    selectedCategory: root.category
                    onPicked: c => root.category = c
                }
            }
        }
    }
}
