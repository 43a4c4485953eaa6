import QtQuick
import QtQuick.Dialogs
import Plovi

// Import, export and restore, laid over the home screen: the choices that start them, the
// file and folder dialogs, the progress card while one runs, files dropped on the window,
// and what each one came to (`summary`, which home shows in a notice). The work itself is
// AppData.transfer's, on another thread.
//
// Export asks for the form (a backup file or a folder of Markdown files), then where.
// Import asks for files or a folder. Restore asks for a backup file, then whether to merge
// it with the notes or replace them (the current ones are kept in the backups folder
// first). Of the silent automatic backups only a failure is told.
Item {
    id: root

    readonly property TransferController transfer: AppData.transfer
    // Drops are taken only while nothing covers the home screen.
    property bool acceptsDrops: true
    // Something of ours covers the screen and has the keyboard.
    readonly property bool isOpen: choice.isOpen || progress.shown || exportDialog.visible
                                   || markdownDialog.visible || importDialog.visible
                                   || importFolderDialog.visible || restoreDialog.visible
    readonly property bool isDropping: dropArea.containsDrag
    // What the last job came to, until dismissed: a plain text of one or more lines.
    property string summary: ""
    property bool summaryOk: true
    // A summary has just been set; `takeFocus` when it ends a job the user started, whose
    // progress card had the keyboard, which should then go to the summary.
    signal summaryShown(bool takeFocus)

    readonly property alias choice: choice
    readonly property alias progress: progress
    readonly property alias exportDialog: exportDialog
    readonly property alias markdownDialog: markdownDialog
    readonly property alias importDialog: importDialog
    readonly property alias importFolderDialog: importFolderDialog
    readonly property alias restoreDialog: restoreDialog

    function startExport() {
        if (transfer.busy || isOpen)
            return
        choice.ask(qsTrId("export_choice_title"), qsTrId("export_choice_message"), [
            { text: qsTrId("export_as_backup"), action: openExportDialog },
            { text: qsTrId("export_as_markdown"), action: openMarkdownDialog }
        ])
    }

    function startImport() {
        if (transfer.busy || isOpen)
            return
        choice.ask(qsTrId("import_choice_title"), qsTrId("import_choice_message"), [
            { text: qsTrId("import_choose_files"), action: () => importDialog.open() },
            { text: qsTrId("import_choose_folder"), action: () => importFolderDialog.open() }
        ])
    }

    function startRestore() {
        if (transfer.busy || isOpen)
            return
        restoreDialog.open()
    }

    // Asks how the backup at `url` comes back: merged (the default) or in place of every note.
    function askRestore(url) {
        const path = decodeURIComponent(url.toString().replace(/^file:\/\//, ""))
        const name = path.substring(path.lastIndexOf("/") + 1)
        choice.ask(qsTrId("restore_choice_title"), qsTrId("restore_choice_message").arg(name), [
            { text: qsTrId("restore_merge"), detail: qsTrId("restore_merge_detail"),
              action: () => root.transfer.restoreBackup(url, false) },
            { text: qsTrId("restore_replace"), detail: qsTrId("restore_replace_detail"), destructive: true,
              action: () => root.transfer.restoreBackup(url, true) }
        ])
    }

    function openExportDialog() {
        const folder = transfer.documentsFolder.toString()
        exportDialog.currentFolder = transfer.documentsFolder
        exportDialog.selectedFile = folder + "/plovi-notes-" + Qt.formatDate(new Date(), "yyyy-MM-dd") + ".json"
        exportDialog.open()
    }

    function openMarkdownDialog() {
        markdownDialog.currentFolder = transfer.documentsFolder
        markdownDialog.open()
    }

    // Whether a drag over the window holds something to import now.
    function acceptsDrag(urls) {
        return acceptsDrops && !transfer.busy && !isOpen && urls.length > 0 && transfer.canImport(urls)
    }

    // "*.json *.zip" and the like stay as they are in every language; only the names are
    // translated.
    function filter(nameId, patterns) {
        return qsTrId(nameId) + " (" + patterns + ")"
    }

    Connections {
        target: root.transfer
        function onFinished(job, message, ok) {
            // The automatic backups are silent unless they fail.
            if (job === TransferController.Backup && ok)
                return
            // Set anew, so that the same text twice is told twice.
            root.summary = ""
            root.summaryOk = ok
            root.summary = message
            // The keyboard was on the progress card of a job the user started.
            root.summaryShown(job !== TransferController.Backup)
        }
    }

    FileDialog {
        id: exportDialog
        objectName: "exportDialog"
        title: qsTrId("export_choice_title")
        fileMode: FileDialog.SaveFile
        defaultSuffix: "json"
        nameFilters: [root.filter("filter_backup", "*.json")]
        onAccepted: root.transfer.exportTo(selectedFile)
    }

    FolderDialog {
        id: markdownDialog
        objectName: "markdownDialog"
        title: qsTrId("export_markdown_folder_title")
        onAccepted: root.transfer.exportTo(selectedFolder)
    }

    FileDialog {
        id: importDialog
        objectName: "importDialog"
        title: qsTrId("import_choice_title")
        fileMode: FileDialog.OpenFiles
        nameFilters: [
            root.filter("filter_supported", "*.json *.zip *.md *.markdown *.txt"),
            root.filter("filter_exports", "*.json *.zip"),
            root.filter("filter_text", "*.md *.markdown *.txt"),
            root.filter("filter_all_files", "*")
        ]
        onAccepted: root.transfer.importFrom(selectedFiles)
    }

    FolderDialog {
        id: importFolderDialog
        objectName: "importFolderDialog"
        title: qsTrId("import_folder_title")
        onAccepted: root.transfer.importFrom([selectedFolder])
    }

    FileDialog {
        id: restoreDialog
        objectName: "restoreDialog"
        title: qsTrId("restore_choose_backup")
        fileMode: FileDialog.OpenFile
        nameFilters: [root.filter("filter_backup", "*.json"), root.filter("filter_all_files", "*")]
        onAccepted: root.askRestore(selectedFile)
    }

    // Files dragged over the window: a quiet layer says they can be dropped to import them.
    DropArea {
        id: dropArea
        objectName: "importDropArea"
        anchors.fill: parent
        onEntered: drag => {
            drag.accepted = root.acceptsDrag(drag.urls)
            if (drag.accepted)
                drag.acceptProposedAction()
        }
        onDropped: drop => {
            if (!root.acceptsDrag(drop.urls))
                return
            drop.acceptProposedAction()
            root.transfer.importFrom(drop.urls)
        }
    }

    Rectangle {
        objectName: "dropOverlay"
        anchors.fill: parent
        anchors.margins: Theme.spacing
        visible: opacity > 0
        opacity: dropArea.containsDrag ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 150 } }
        radius: 16
        color: Theme.withOpacity(Theme.blue, Theme.dark ? 0.18 : 0.10)
        border.color: Theme.withOpacity(Theme.blue, 0.6)
        border.width: 2
        z: 15

        Column {
            anchors.centerIn: parent
            width: parent.width - 2 * Theme.padding
            spacing: Theme.spacing

            SymbolIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: "square.and.arrow.down"
                color: Theme.blueText
                size: Theme.largeTitle
                Accessible.ignored: true
            }
            Text {
                objectName: "dropText"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: qsTrId("drop_to_import")
                textFormat: Text.PlainText
                wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                font.family: Theme.fontFamily
                font.pixelSize: Theme.headline
                font.weight: Font.DemiBold
                color: Theme.blueText
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                Accessible.ignored: !dropArea.containsDrag
            }
        }
    }

    TransferProgress {
        id: progress
        objectName: "transferProgress"
        transfer: root.transfer
    }

    ChoiceQuestion {
        id: choice
        objectName: "transferChoice"
    }
}
