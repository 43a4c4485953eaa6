import QtQuick
import QtQuick.Layouts
import Plovi

// Short notices about the notes file, above the home list: a save that failed (why, and
// that the changes are kept and will be saved), a file that cannot be written at all, a
// newer file that can only be read, a damaged file that was set aside, a file another
// program deleted or replaced (the notes were saved to the one now there), and stored lists
// that could not be read, with a Recover action. They take room in the layout instead of
// covering the list, and each one can be dismissed.
ColumnLayout {
    id: root

    required property NoteStore noteStore
    property string setAsidePath: noteStore ? noteStore.setAsidePath : ""

    // The status whose notice was dismissed; a new status brings a notice back.
    property string dismissedStorageStatus: ""
    property bool isSetAsideDismissed: false
    property bool isReplacedDismissed: false
    property bool isUnreadableDismissed: false
    // What the last recovery did, shown until dismissed.
    property string recoveryResult: ""

    readonly property string storageStatus: noteStore ? noteStore.storageProblem + "/" + noteStore.hasUnsavedChanges : ""
    readonly property string storageText: {
        if (!noteStore)
            return ""
        const unsaved = noteStore.hasUnsavedChanges
        switch (noteStore.storageProblem) {
        case NoteStore.DiskFull: return qsTrId(unsaved ? "save_failed_disk_full" : "cannot_save_disk_full")
        case NoteStore.Locked: return qsTrId(unsaved ? "save_failed_locked" : "cannot_save_locked")
        case NoteStore.ReadOnly: return qsTrId(unsaved ? "save_failed_read_only" : "cannot_save_read_only")
        case NoteStore.DiskError: return qsTrId(unsaved ? "save_failed_disk_error" : "cannot_save_disk_error")
        case NoteStore.NewerVersion: return qsTrId("newer_version_read_only")
        }
        return ""
    }
    readonly property string unreadableText: {
        const lines = []
        if (!noteStore)
            return ""
        if (noteStore.notesUnreadable)
            lines.push(qsTrId("notes_unreadable"))
        if (noteStore.categoriesUnreadable)
            lines.push(qsTrId("categories_unreadable"))
        return lines.join("\n")
    }

    // Recovers, then gives the keyboard to the notice that tells the result: the Recover
    // button that had it may be gone with its notice.
    function recover() {
        const result = noteStore.recover()
        // Shown anew, so the result is read out even when the last one showed still.
        recoveryResult = ""
        recoveryResult = qsTrId("recovered_result").arg(result.notes).arg(result.categories).arg(result.skipped)
        Qt.callLater(recoveryNotice.takeFocus)
    }

    readonly property bool showsStorage: storageText !== "" && dismissedStorageStatus !== storageStatus
    readonly property bool showsSetAside: setAsidePath !== "" && !isSetAsideDismissed
    readonly property bool showsReplaced: !!noteStore && noteStore.storeFileReplaced && !isReplacedDismissed
    readonly property bool showsUnreadable: unreadableText !== "" && !isUnreadableDismissed
    readonly property bool showsRecovery: recoveryResult !== ""

    spacing: Theme.spacing
    visible: showsStorage || showsSetAside || showsReplaced || showsUnreadable || showsRecovery

    Notice {
        id: storageNotice
        objectName: "storageNotice"
        shown: root.showsStorage
        text: root.storageText
        onDismissed: root.dismissedStorageStatus = root.storageStatus
    }

    Notice {
        id: setAsideNotice
        objectName: "setAsideNotice"
        shown: root.showsSetAside
        text: qsTrId("damaged_file_set_aside").arg(root.setAsidePath)
        onDismissed: root.isSetAsideDismissed = true
    }

    Notice {
        id: replacedNotice
        objectName: "replacedNotice"
        shown: root.showsReplaced
        text: qsTrId("store_file_replaced")
        onDismissed: root.isReplacedDismissed = true
    }

    Notice {
        id: unreadableNotice
        objectName: "unreadableNotice"
        shown: root.showsUnreadable
        text: root.unreadableText
        actionText: qsTrId("recover")
        onActionTriggered: root.recover()
        // Dismissed copies stay where they are but are not offered again at later starts.
        onDismissed: {
            root.isUnreadableDismissed = true
            root.noteStore.dismissKeptCopies()
        }
    }

    Notice {
        id: recoveryNotice
        objectName: "recoveryNotice"
        shown: root.showsRecovery
        text: root.recoveryResult
        onDismissed: root.recoveryResult = ""
    }
}
