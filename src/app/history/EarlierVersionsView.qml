import QtQuick
import Plovi
import QtQuick.Controls.Basic
import QtQuick.Layouts

// The earlier versions of one note, newest first, each by when it was replaced (today,
// yesterday or the date, with the time, as the language writes them), and the chosen one
// read-only below: title, body and category. Restore This Version makes it the note's text
// again; what the note held becomes an earlier version itself, so the restore can be undone
// from this list. A version that cannot be read is listed as such and cannot be restored.
FormSheet {
    id: root

    // The id of the note whose versions are shown.
    property var noteId
    // The versions, newest first; read again whenever the store changes them.
    property var versions: []
    // The key of the chosen version (the newest at first).
    property string selectedKey: ""
    readonly property var selected: {
        for (let i = 0; i < versions.length; ++i) {
            if (versions[i].key === selectedKey)
                return versions[i]
        }
        return null
    }
    readonly property bool canRestore: selected !== null && selected.readable
    // What "today" is for the times shown; the moment the screen was made.
    property date now: new Date()
    // A restore that did not go through, shown until dismissed.
    property string problem: ""
    // A body this long is shown in pieces (as on the detail screen).
    readonly property int longBodyLength: 20000

    // After a restore, with the note as it now is. The screen this one goes back to says
    // that the version was restored: this one is on its way out. A restore that failed is
    // told by the notice here.
    signal restored(var note)

    function reload() {
        versions = noteStore && noteId !== undefined ? noteStore.versionsOf(noteId) : []
        if (selected === null)
            selectedKey = versions.length > 0 ? versions[0].key : ""
    }

    // When a version was replaced, as a person reads it: "Today, 13:34", "Yesterday, 9:05",
    // else the date and the time, in the language shown.
    function timeText(savedAt) {
        const locale = Qt.locale(AppSettings.selectedLanguage)
        const time = savedAt.toLocaleTimeString(locale, Locale.ShortFormat)
        const startOfDay = d => new Date(d.getFullYear(), d.getMonth(), d.getDate()).getTime()
        const days = Math.round((startOfDay(now) - startOfDay(savedAt)) / 86400000)
        if (days === 0)
            return qsTrId("version_today").arg(time)
        if (days === 1)
            return qsTrId("version_yesterday").arg(time)
        return qsTrId("version_date_time").arg(savedAt.toLocaleDateString(locale, Locale.ShortFormat)).arg(time)
    }

    function restoreSelected() {
        if (!canRestore || !noteStore)
            return false
        if (!noteStore.restoreVersion(noteId, selectedKey)) {
            // The notice reads itself out as it appears (again, when it showed already).
            problem = ""
            problem = qsTrId("version_restore_failed")
            return false
        }
        problem = ""
        const at = noteStore.indexOfNote(noteId)
        restored(at >= 0 ? noteStore.notes[at] : null)
        return true
    }

    heading: qsTrId("earlier_versions")
    savesAndCloses: false
    sectionSpacing: 24
    scrollBar: ScrollBar {}
    trailingItems: [
        TextButton {
            id: restoreButton
            objectName: "restoreVersionButton"
            text: qsTrId("restore_this_version")
            emphasized: true
            enabled: root.canRestore
            onClicked: root.restoreSelected()
        }
    ]

    Component.onCompleted: reload()

    Connections {
        target: root.noteStore
        function onVersionsChanged(changedId) {
            if (String(changedId) === String(root.noteId))
                root.reload()
        }
    }


    Notice {
        objectName: "problemNotice"
        shown: root.problem !== ""
        Layout.leftMargin: 0
        Layout.rightMargin: 0
        text: root.problem
        onDismissed: root.problem = ""
    }

    Text {
        objectName: "noVersions"
        visible: root.versions.length === 0
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignHCenter
        text: qsTrId("no_earlier_versions")
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: Theme.title2
        font.weight: Font.Bold
        color: Theme.label
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    // The versions, one row each: when, and the title it had. Up and Down move between them.
    FormSection {
        id: listSection
        visible: root.versions.length > 0
        Layout.fillWidth: true
        header: qsTrId("versions")

        Repeater {
            id: rows
            model: root.versions
            delegate: PlainButton {
                id: versionRow
                objectName: "versionRow"
                required property var modelData
                required property int index
                readonly property string when: root.timeText(modelData.savedAt)
                readonly property string shownTitle: !modelData.readable ? qsTrId("version_unreadable")
                                                     : modelData.note.title.length > 200
                                                       ? modelData.note.title.substring(0, 200) + "…"
                                                       : modelData.note.title
                Layout.fillWidth: true
                checkable: true
                checked: modelData.key === root.selectedKey
                text: when
                focusRadius: 10
                focusRingInside: true
                padding: 12
                leftPadding: Theme.padding
                rightPadding: Theme.padding
                Accessible.description: shownTitle
                // A click toggles a checkable button: the row follows the choice again after it,
                // so a click on the chosen row keeps it chosen.
                onClicked: {
                    root.selectedKey = modelData.key
                    checked = Qt.binding(function () { return versionRow.modelData.key === root.selectedKey })
                }
                KeyNavigation.down: index + 1 < rows.count ? rows.itemAt(index + 1) : null
                KeyNavigation.up: index > 0 ? rows.itemAt(index - 1) : null

                background: Rectangle {
                    color: versionRow.pressed ? Theme.systemGray5 : "transparent"
                    radius: 10
                    Rectangle {
                        visible: versionRow.index > 0
                        x: Theme.padding
                        width: parent.width - x
                        height: 0.5
                        color: Theme.separator
                    }
                }
                contentItem: RowLayout {
                    spacing: Theme.spacing
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Text {
                            Layout.fillWidth: true
                            text: versionRow.when
                            textFormat: Text.PlainText
                            font.pixelSize: Theme.body
                            color: Theme.label
                            elide: Text.ElideRight
                        }
                        Text {
                            objectName: "versionTitle"
                            Layout.fillWidth: true
                            text: versionRow.shownTitle
                            textFormat: Text.PlainText
                            font.pixelSize: Theme.subheadline
                            font.italic: !versionRow.modelData.readable
                            color: versionRow.modelData.readable ? Theme.secondaryLabel : Theme.redText
                            elide: Text.ElideRight
                        }
                    }
                    SymbolIcon {
                        visible: versionRow.checked
                        name: "checkmark"
                        color: Theme.blue
                        size: Theme.iconSize
                        Accessible.ignored: true
                    }
                }
            }
        }
    }

    // The chosen version as it was, read-only.
    FormSection {
        id: preview
        objectName: "versionPreview"
        visible: root.selected !== null
        Layout.fillWidth: true
        header: root.selected ? root.timeText(root.selected.savedAt) : ""

        ColumnLayout {
            Layout.fillWidth: true
            Layout.margins: Theme.padding
            spacing: 12

            Text {
                objectName: "versionUnreadable"
                visible: !!root.selected && !root.selected.readable
                Layout.fillWidth: true
                text: qsTrId("version_unreadable")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: Theme.body
                color: Theme.redText
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }

            Text {
                objectName: "versionShownTitle"
                visible: !!root.selected && root.selected.readable
                Layout.fillWidth: true
                text: visible ? root.selected.note.title.substring(0, root.longBodyLength) : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: Theme.title2
                font.weight: Font.Bold
                color: Theme.label
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }

            Text {
                objectName: "versionBody"
                readonly property string body: !!root.selected && root.selected.readable ? root.selected.note.content : ""
                visible: body.length > 0 && body.length <= root.longBodyLength
                Layout.fillWidth: true
                text: visible ? body : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: Theme.body
                color: Theme.secondaryLabel
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }

            // A long body, laid out in pieces near what shows.
            Loader {
                Layout.fillWidth: true
                readonly property string body: !!root.selected && root.selected.readable ? root.selected.note.content : ""
                active: body.length > root.longBodyLength
                sourceComponent: NoteLongBody {
                    flickable: root.scroller
                    editing: false
                    text: root.selected ? root.selected.note.content : ""
                }
            }

            CategoryBadge {
                visible: !!root.selected && root.selected.readable
                category: root.selected && root.selected.readable ? root.selected.note.category : null
            }
        }
    }
}
