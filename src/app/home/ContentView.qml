import QtQuick
import Plovi
import QtQuick.Layouts
import QtQuick.Shapes

// The home screen: shows the note store that AppData owns, lists the notes as cards narrowed by the search
// text and a category chip, and opens the add-note form, the add-category form, a note's
// detail screen (and over it the note's earlier versions) and Recently Deleted as sheets. Each time it is shown it loads the stored notes and
// categories; once they are in, the daily automatic backups start. Import, export and restore
// start from its menu (or a drop of files on it) and tell what they came to in a notice.
Item {
    id: root

    readonly property NoteStore noteStore: AppData.noteStore
    property bool isAddingNote: false
    property bool isAddingCategory: false
    property bool isShowingRecentlyDeleted: false
    // The earlier versions of the note whose detail sheet is open, in a sheet over it.
    property bool isShowingVersions: false
    property alias searchQuery: searchBar.text
    // A category, or null for all categories.
    property var selectedCategory: null
    // The note whose detail sheet is open, or null.
    property var selectedNote: null
    // The note the detail sheet was opened with; kept while the sheet slides away, so the
    // closing sheet does not go blank.
    property var presentedNote: null
    // The earlier versions of a note go with its detail sheet.
    onSelectedNoteChanged: {
        if (selectedNote !== null)
            presentedNote = selectedNote
        else
            isShowingVersions = false
    }
    readonly property alias filteredNotes: filtered
    // True for a moment while a change should animate the list rows.
    property bool isAnimatingRows: false

    // Runs `change` so that the rows it adds or removes slide and fade.
    function withAnimation(change) {
        isAnimatingRows = true
        rowAnimationWindow.restart()
        change()
    }

    function appear() {
        noteStore.loadNotesInBackground()
        noteStore.loadCategories()
        startBackupsOnceLoaded()
    }

    // The automatic backups copy the whole list, so they wait until it is loaded (a long
    // list loads in the background; a short one is in at once).
    function startBackupsOnceLoaded() {
        if (visible && noteStore && !noteStore.loading)
            AppData.transfer.startAutomaticBackups()
    }
    Connections {
        target: root.noteStore
        function onLoadingChanged() { root.startBackupsOnceLoaded() }
    }

    function selectCategory(category) {
        withAnimation(function () { root.selectedCategory = category })
    }

    // Tells assistive technology how many notes a filter or search leaves, once the typing
    // or choosing has paused.
    Timer {
        id: resultAnnouncement
        interval: 600
        onTriggered: announcer.announce(qsTrId("note_count", filtered.count))
    }
    onSelectedCategoryChanged: resultAnnouncement.restart()
    onSearchQueryChanged: resultAnnouncement.restart()

    Announcer {
        id: announcer
        objectName: "announcer"
    }

    // After a delete, the keyboard goes to the card that took the deleted one's place, or
    // the one above when the last was deleted, or to the search field when none is left.
    // After Undo the note that came back has the focus (the search field when a filter
    // hides it), with its ring when the keyboard asked for it.
    function focusRestored(position, byKeyboard) {
        Qt.callLater(function () {
            const reason = byKeyboard ? Qt.TabFocusReason : Qt.OtherFocusReason
            if (!noteList.focusCard(filtered.rowOfPosition(position), reason))
                searchBar.focusField()
        })
    }

    function focusAfterDelete(index, visibly) {
        Qt.callLater(function () {
            const reason = visibly ? Qt.TabFocusReason : Qt.OtherFocusReason
            if (!noteList.focusCard(Math.min(index, noteList.count - 1), reason))
                searchBar.focusField()
        })
    }

    // Keyboard: a new note, a new category, and find (into the search field), while no
    // sheet covers the screen. The menu shows the first two beside its entries.
    readonly property bool isSheetOpen: isAddingNote || isAddingCategory || selectedNote !== null
                                        || isShowingRecentlyDeleted || transfers.isOpen
    // Only while the screen is up and takes input: not while it is built ahead, hidden and
    // disabled, under the launch screens.
    readonly property bool takesShortcuts: visible && enabled && !isSheetOpen
    Shortcut {
        id: newNoteShortcut
        sequence: StandardKey.New
        enabled: root.takesShortcuts
        onActivated: root.isAddingNote = true
    }
    Shortcut {
        id: newCategoryShortcut
        sequence: "Ctrl+Shift+N"
        enabled: root.takesShortcuts
        onActivated: root.isAddingCategory = true
    }
    // Undo of the last delete, while its notice shows.
    Shortcut {
        id: undoShortcut
        sequences: [StandardKey.Undo]
        enabled: root.takesShortcuts && deletedNotice.offered
        onActivated: root.withAnimation(function () { deletedNotice.undo(true) })
    }
    // Export and import, not while one runs (nor a silent backup).
    Shortcut {
        id: exportShortcut
        sequence: "Ctrl+E"
        enabled: root.takesShortcuts && !AppData.transfer.busy
        onActivated: transfers.startExport()
    }
    Shortcut {
        id: importShortcut
        sequence: "Ctrl+I"
        enabled: root.takesShortcuts && !AppData.transfer.busy
        onActivated: transfers.startImport()
    }
    Shortcut {
        sequence: StandardKey.Find
        enabled: root.takesShortcuts
        onActivated: searchBar.focusField()
    }

    Component.onCompleted: if (visible) appear()
    onVisibleChanged: if (visible) appear()

    Timer {
        id: rowAnimationWindow
        interval: Theme.animationDuration
        onTriggered: root.isAnimatingRows = false
    }

    NoteListModel {
        id: filtered
        store: root.noteStore
        searchQuery: root.searchQuery
        selectedCategory: root.selectedCategory
    }

    // Background: top-leading to bottom-trailing, under every edge.
    Shape {
        anchors.fill: parent
        ShapePath {
            strokeWidth: -1
            fillGradient: LinearGradient {
                x1: 0; y1: 0
                x2: root.width; y2: root.height
                GradientStop { position: 0; color: Theme.withOpacity(Theme.systemBackground, 0.8) }
                GradientStop { position: 1; color: Theme.withOpacity(Theme.secondarySystemBackground, 0.8) }
            }
            startX: 0; startY: 0
            PathLine { x: root.width; y: 0 }
            PathLine { x: root.width; y: root.height }
            PathLine { x: 0; y: root.height }
            PathLine { x: 0; y: 0 }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: Theme.spacing
        // While a sheet covers the screen, Tab stays inside the sheet.
        enabled: !root.isSheetOpen

        NavigationBar {
            id: navBar
            Layout.fillWidth: true
            title: "Plovi.Notes"
            largeTitle: true
            trailingItems: [
                PullDownMenu {
                    id: menu
                    entries: [
                        { text: qsTrId("add_note"), symbol: "plus", shortcut: newNoteShortcut.nativeText,
                          action: function () { root.isAddingNote = true } },
                        { text: qsTrId("add_category"), symbol: "folder.badge.plus",
                          shortcut: newCategoryShortcut.nativeText,
                          action: function () { root.isAddingCategory = true } },
                        { text: qsTrId("recently_deleted"), symbol: "trash",
                          action: function () { root.isShowingRecentlyDeleted = true } },
                        { text: qsTrId("menu_export"), symbol: "square.and.arrow.up",
                          shortcut: exportShortcut.nativeText,
                          isEnabled: function () { return !AppData.transfer.busy },
                          action: function () { transfers.startExport() } },
                        { text: qsTrId("menu_import"), symbol: "square.and.arrow.down",
                          shortcut: importShortcut.nativeText,
                          isEnabled: function () { return !AppData.transfer.busy },
                          action: function () { transfers.startImport() } },
                        { text: qsTrId("menu_restore_backup"), symbol: "clock.arrow.circlepath",
                          isEnabled: function () { return !AppData.transfer.busy },
                          action: function () { transfers.startRestore() } }
                    ]
                }
            ]
        }

        StorageNotices {
            id: storageNotices
            objectName: "storageNotices"
            Layout.fillWidth: true
            noteStore: root.noteStore
        }

        // What the last import, export or restore came to (or why an automatic backup
        // failed), until dismissed.
        Notice {
            id: transferNotice
            objectName: "transferNotice"
            shown: transfers.summary !== ""
            text: transfers.summary
            symbol: transfers.summaryOk ? "checkmark.circle.fill" : "exclamationmark.triangle"
            tint: transfers.summaryOk ? Theme.green : Theme.orange
            // The keyboard on its Dismiss button goes on to the search field.
            onDismissed: {
                let focused = root.Window.activeFocusItem
                while (focused && focused !== transferNotice)
                    focused = focused.parent
                transfers.summary = ""
                if (focused)
                    searchBar.focusField()
            }
        }

        // Has the keyboard when home opens (at every launch), unless it comes back to a card
        // that had it.
        SearchBar {
            id: searchBar
            Layout.fillWidth: true
            focus: true
        }

        // Category filter chips: "all", then one per store category.
        CategoryChipRow {
            id: chipRow
            Layout.fillWidth: true
            Layout.topMargin: 8
            Layout.bottomMargin: 8
            glowRoom: 0
            clip: false
            offersAll: true
            restFill: Theme.systemGray5
            categories: root.noteStore.categories
            selectedCategory: root.selectedCategory
            onPicked: c => root.selectCategory(c)
            Accessible.role: Accessible.Grouping
            Accessible.name: qsTrId("categories")
        }

        // While a long list is still loading, a search or a category filter has been through
        // only part of it: say how much, above the notes found so far.
        Text {
            id: loadingHint
            objectName: "loadingHint"
            readonly property bool narrowed: root.searchQuery !== "" || root.selectedCategory !== null
            readonly property var locale: Qt.locale(AppSettings.selectedLanguage)
            visible: root.noteStore.loading && root.noteStore.loadingTotal > 0 && narrowed
            Layout.fillWidth: true
            Layout.leftMargin: Theme.padding
            Layout.rightMargin: Theme.padding
            text: visible
                  ? qsTrId("searching_notes", root.noteStore.loadingTotal)
                        .arg(root.noteStore.noteCount.toLocaleString(locale, "f", 0))
                        .arg(root.noteStore.loadingTotal.toLocaleString(locale, "f", 0))
                  : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: Theme.fontFamily
            font.pixelSize: Theme.subheadline
            color: Theme.secondaryLabel
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        NoteList {
            id: noteList
            objectName: "noteList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            model: filtered
            noteStore: root.noteStore
            withAnimation: root.withAnimation
            isAnimatingRows: root.isAnimatingRows
            onNoteSelected: n => root.selectedNote = n
            onNoteRemoved: (n, position) => deletedNotice.offer(n, position)
            onRowRemoved: (index, visibly) => root.focusAfterDelete(index, visibly)
        }
    }

    DeletedNotice {
        id: deletedNotice
        objectName: "deletedNotice"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Theme.padding
        z: 1
        noteStore: root.noteStore
        shortcutText: InputMode.shortcutText(StandardKey.Undo)
        enabled: !root.isSheetOpen
        onRestored: (note, position, byKeyboard) => {
            root.focusRestored(position, byKeyboard)
            announcer.announce(qsTrId("note_restored"))
        }
        onRestoreFailed: announcer.announce(qsTrId("deleted_note_gone"))
    }

    TransferFlow {
        id: transfers
        objectName: "transfers"
        anchors.fill: parent
        z: 20
        acceptsDrops: visible && root.enabled && !root.isAddingNote && !root.isAddingCategory
                      && root.selectedNote === null && !root.isShowingRecentlyDeleted
        // The summary of a job the user started takes the keyboard from its progress card.
        onSummaryShown: takeFocus => {
            if (takeFocus)
                Qt.callLater(transferNotice.takeFocus)
        }
    }

    // Opens the earlier versions of the note on the detail sheet; closing them gives the
    // keyboard back to the detail sheet's button that opened them.
    function showEarlierVersions() {
        const from = detailSheet.contentItem ? detailSheet.contentItem.versionsButton : null
        const visibly = from !== null && from.visualFocus
        isShowingVersions = true
        versionsSheet.returnFocusTo = from
        versionsSheet.returnFocusVisibly = visibly
    }

    // Sheets, in this order: add note, add category, note detail, Recently Deleted, and the
    // earlier versions of the note on the detail sheet, over it.
    ModalSheet {
        id: addNoteSheet
        title: qsTrId("new_note")
        fallbackFocus: searchBar.field
        open: root.isAddingNote
        onDismissed: root.isAddingNote = false
        content: Component {
            AddNoteView {
                noteStore: root.noteStore
                onDismissRequested: addNoteSheet.dismiss()
            }
        }
    }

    ModalSheet {
        id: addCategorySheet
        title: qsTrId("new_category")
        fallbackFocus: searchBar.field
        open: root.isAddingCategory
        onDismissed: root.isAddingCategory = false
        content: Component {
            AddCategoryView {
                noteStore: root.noteStore
                onDismissRequested: addCategorySheet.dismiss()
            }
        }
    }

    ModalSheet {
        id: detailSheet
        title: root.presentedNote ? root.presentedNote.title : ""
        fallbackFocus: searchBar.field
        open: root.selectedNote !== null
        onDismissed: root.selectedNote = null
        content: Component {
            NoteDetailView {
                noteStore: root.noteStore
                note: root.selectedNote !== null ? root.selectedNote : root.presentedNote
                // Under the versions sheet it takes no keyboard.
                enabled: !root.isShowingVersions
                onEarlierVersionsRequested: root.showEarlierVersions()
            }
        }
    }

    ModalSheet {
        id: recentlyDeletedSheet
        title: qsTrId("recently_deleted")
        fallbackFocus: searchBar.field
        open: root.isShowingRecentlyDeleted
        onDismissed: root.isShowingRecentlyDeleted = false
        content: Component {
            RecentlyDeletedView {
                noteStore: root.noteStore
                withAnimation: root.withAnimation
            }
        }
    }

    ModalSheet {
        id: versionsSheet
        title: qsTrId("earlier_versions")
        fallbackFocus: detailSheet.contentItem ? detailSheet.contentItem.versionsButton : searchBar.field
        open: root.isShowingVersions && root.selectedNote !== null
        onDismissed: root.isShowingVersions = false
        content: Component {
            EarlierVersionsView {
                noteStore: root.noteStore
                noteId: root.presentedNote ? root.presentedNote.id : undefined
                // The detail sheet shows the restored text; the versions sheet closes.
                onRestored: note => {
                    if (detailSheet.contentItem && note)
                        detailSheet.contentItem.showNote(note)
                    root.isShowingVersions = false
                    // Said from here: the versions sheet is on its way out.
                    announcer.announce(qsTrId("version_restored"))
                }
            }
        }
    }
}
