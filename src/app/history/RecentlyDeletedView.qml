import QtQuick
import Plovi
import QtQuick.Controls.Basic
import QtQuick.Layouts

// Recently Deleted: the deleted notes, newest deletion first, each with Restore and Delete
// Now, a search field like home's, and Delete All in the bar. Restore puts the note back
// where it stood on home; Delete Now and Delete All ask first and then remove for good.
// The store's Recently Deleted is read when this screen is made, not before. After a row
// goes, the keyboard moves to the same action of the row that took its place (the one
// above when it was the last, the search field when none is left). The number of deleted
// notes is read out when the screen opens.
FormSheet {
    id: root

    // Runs a store change so that the home list animates the rows it adds (home's own).
    property var withAnimation: function (change) { change() }
    property alias searchQuery: searchBar.text
    readonly property alias deletedNotes: deletedModel
    readonly property alias list: list
    readonly property alias question: question
    // A failed action, shown until dismissed.
    property string problem: ""
    property bool isUnreadableDismissed: false

    // How many notes Recently Deleted holds, whatever the search shows.
    readonly property int total: noteStore ? noteStore.deletedCount : 0
    readonly property string keptText: !noteStore ? ""
                                       : noteStore.retentionDays > 0 ? qsTrId("deleted_kept_days", noteStore.retentionDays)
                                                                     : qsTrId("deleted_kept_always")

    heading: qsTrId("recently_deleted")
    savesAndCloses: false
    // The home page's backdrop, on which the cards and the search field stand out.
    fill: Theme.systemBackground
    trailingItems: [
        TextButton {
            id: deleteAllButton
            objectName: "deleteAllButton"
            text: qsTrId("delete_all")
            destructive: true
            enabled: root.total > 0 && !question.isOpen
            onClicked: root.deleteAll()
        }
    ]

    // Read out once the screen is up.
    Component.onCompleted: Qt.callLater(function () { announcer.announce(qsTrId("deleted_note_count", root.total)) })

    // Puts the note in `row` back on home; false when it had gone already.
    function restore(row, visibly) {
        const deleted = deletedModel.get(row)
        if (!deleted || !noteStore)
            return false
        let at = -1
        const store = noteStore
        withAnimation(function () { at = store.restoreDeleted(deleted.note.id) })
        if (at < 0) {
            // The notice reads itself out as it appears (again, when it showed already).
            problem = ""
            problem = qsTrId("deleted_note_gone")
            return false
        }
        announcer.announce(qsTrId("note_restored"))
        focusAfterRemoval(row, "restore", visibly)
        return true
    }

    // Asks, then deletes the note in `row` for good.
    function deleteNow(row, visibly) {
        const deleted = deletedModel.get(row)
        if (!deleted)
            return
        const id = deleted.note.id
        question.ask(qsTrId("delete_now_title"), qsTrId("delete_now_message").arg(deleted.note.title),
                     qsTrId("delete_now"), function () {
                         const at = deletedModel.rowOf(id)
                         if (!root.noteStore.deleteForever(id)) {
                             root.problem = ""
                             root.problem = qsTrId("deleted_note_gone")
                             root.focusAfterRemoval(Math.max(0, at), "delete", visibly)
                             return
                         }
                         root.focusAfterRemoval(at, "delete", visibly)
                     })
    }

    // Asks, saying how many, then empties Recently Deleted for good.
    function deleteAll() {
        if (total === 0)
            return
        question.ask(qsTrId("delete_all_title", total), qsTrId("delete_all_message"), qsTrId("delete_all"),
                     function () {
                         root.noteStore.deleteAllForever()
                         searchBar.field.forceActiveFocus(Qt.OtherFocusReason)
                     })
    }

    // The keyboard goes to action `which` of the row now at `row`, or of the last row, or to
    // the search field when no row is left.
    function focusAfterRemoval(row, which, visibly) {
        Qt.callLater(function () {
            const reason = visibly ? Qt.TabFocusReason : Qt.OtherFocusReason
            if (!focusRow(Math.min(row, list.count - 1), which, reason))
                searchBar.field.forceActiveFocus(reason)
        })
    }

    // Puts the keyboard on action `which` of the row at `row`, scrolled into view; false
    // when there is no such row.
    function focusRow(row, which, reason) {
        if (row < 0 || row >= list.count)
            return false
        list.positionViewAtIndex(row, ListView.Contain)
        const item = list.itemAtIndex(row)
        if (!item)
            return false
        item.focusAction(which, reason === undefined ? Qt.TabFocusReason : reason)
        return true
    }

    // Made with the screen: the store's Recently Deleted is read from here.
    DeletedNotesModel {
        id: deletedModel
        store: root.noteStore
        query: root.searchQuery
    }

    fixedContent: [
        ColumnLayout {
            anchors.fill: parent
            spacing: Theme.spacing
            // While the question is open, Tab stays in it.
            enabled: !question.isOpen

            StorageNotices {
                Layout.fillWidth: true
                noteStore: root.noteStore
            }

            Notice {
                objectName: "unreadableDeletedNotice"
                shown: !!root.noteStore && root.noteStore.recentlyDeletedUnreadable && !root.isUnreadableDismissed
                text: qsTrId("recently_deleted_unreadable")
                onDismissed: root.isUnreadableDismissed = true
            }

            Notice {
                objectName: "problemNotice"
                shown: root.problem !== ""
                text: root.problem
                onDismissed: root.problem = ""
            }

            SearchBar {
                id: searchBar
                objectName: "deletedSearch"
                Layout.fillWidth: true
            }

            Text {
                objectName: "keptText"
                Layout.fillWidth: true
                Layout.leftMargin: Theme.padding
                Layout.rightMargin: Theme.padding
                text: root.keptText
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: Theme.footnote
                color: Theme.secondaryLabel
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }

            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true

                ListView {
                    id: list
                    objectName: "deletedList"
                    anchors.fill: parent
                    anchors.leftMargin: Theme.padding
                    anchors.rightMargin: Theme.padding
                    model: deletedModel
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: ScrollBar {}
                    Accessible.role: Accessible.List
                    Accessible.name: qsTrId("deleted_note_count", count)

                    // Rows in the item tree in list order, so Tab and assistive technology
                    // follow what is on screen after a row goes.
                    function sortRows() { FocusOrder.sortChildren(contentItem, "index") }

                    delegate: DeletedNoteRow {
                        id: row
                        width: list.width
                        Component.onCompleted: Qt.callLater(list.sortRows)
                        onIndexChanged: Qt.callLater(list.sortRows)
                        onRestoreRequested: visibly => root.restore(index, visibly)
                        onDeleteRequested: visibly => root.deleteNow(index, visibly)
                        onMoveRequested: (step, which) => {
                            const target = Math.max(0, Math.min(list.count - 1, index + step))
                            if (target !== index)
                                root.focusRow(target, which)
                        }
                    }

                    // A row that goes fades and slides up; the rows below close the gap.
                    remove: Transition {
                        PropertyAction { property: "z"; value: -1 }
                        NumberAnimation { property: "opacity"; to: 0; duration: Theme.animationDuration; easing.type: Theme.animationEasing }
                    }
                    displaced: Transition {
                        NumberAnimation { property: "y"; duration: Theme.animationDuration; easing.type: Theme.animationEasing }
                        NumberAnimation { property: "opacity"; to: 1; duration: Theme.animationDuration }
                    }
                }

                // Nothing to list: say so, and for how long deleted notes are kept.
                Column {
                    objectName: "emptyState"
                    visible: deletedModel.count === 0
                    anchors.centerIn: parent
                    width: parent.width - 4 * Theme.padding
                    spacing: Theme.spacing

                    SymbolIcon {
                        anchors.horizontalCenter: parent.horizontalCenter
                        visible: root.total === 0
                        name: "trash"
                        color: Theme.gray
                        size: Theme.scaled(44)
                        Accessible.ignored: true
                    }
                    Text {
                        objectName: "emptyTitle"
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: root.total === 0 ? qsTrId("no_deleted_notes") : qsTrId("no_deleted_matches")
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.pixelSize: Theme.title2
                        font.weight: Font.Bold
                        color: Theme.label
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                }
            }
        }
    ]

    overlays: [
        Announcer {
            id: announcer
            objectName: "announcer"
        },
        ConfirmQuestion {
            id: question
            objectName: "confirmQuestion"
        }
    ]
}
