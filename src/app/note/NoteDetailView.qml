import QtQuick
import Plovi
import QtQuick.Controls.Basic
import QtQuick.Layouts

// One note on a screen of its own, read-only at first. The pencil switches to editing the
// title and body in place; "done" saves them through the store (by the note's id, with its
// category unchanged) and switches back. The read-only mode shows the texts as last saved.
// A form sheet that stays open: it saves with "done", never with the sheet's save shortcut.
// Its clock button asks for the note's earlier versions (while it has any); after one is
// restored, showNote() shows the note as it now is.
FormSheet {
    id: root

    property var note
    // The texts being shown and edited; taken from the note once, when the screen is built.
    property string title
    property string content
    property bool isEditing: false
    // A body this long is shown and edited in pieces (NoteLongBody): laid out whole, as one
    // text, it would hold the screen for minutes. Decided once, when the screen is built.
    property bool isLongBody: false
    readonly property int longBodyLength: 20000
    // The same for a title this long: laid out in pieces near what shows, read and edited.
    property bool isLongTitle: false
    // The title's glow is drawn from a texture of the title's size: only up to a height
    // every renderer can hold in one texture (a longer title shows without its glow).
    readonly property real glowTitleHeight: 2048

    readonly property var category: note ? note.category : null
    readonly property color tint: Theme.categoryColor(category)
    // How many earlier versions the note has; read again whenever the store changes them.
    property int versionCount: 0
    readonly property alias versionsButton: versionsButton

    signal earlierVersionsRequested()

    function countVersions() {
        versionCount = noteStore && note ? noteStore.versionsOf(note.id).length : 0
    }

    // Shows `stored` (this note as the store now holds it, after a version was restored) in
    // read-only mode.
    function showNote(stored) {
        if (!stored)
            return
        note = stored
        isEditing = false
        isLongTitle = stored.title.length > longBodyLength
        title = stored.title
        isLongBody = stored.content.length > longBodyLength
        content = stored.content
    }

    Connections {
        target: root.noteStore
        function onVersionsChanged(noteId) {
            if (root.note && String(noteId) === String(root.note.id))
                root.countVersions()
        }
    }

    Component.onCompleted: {
        if (note) {
            isLongTitle = note.title.length > longBodyLength
            title = note.title
            isLongBody = note.content.length > longBodyLength
            content = note.content
        }
        countVersions()
    }

    function edit() {
        isEditing = true
        // Show the start of a long body in its single-line field.
        contentField.cursorPosition = 0
        if (isLongTitle)
            longTitle.forceActiveFocus()
        else
            titleField.forceActiveFocus()
    }

    function done() {
        if (isLongTitle)
            title = longTitle.item.joined()
        if (noteStore && note)
            noteStore.updateNote(note.id, title, isLongBody ? (content = longBody.joined()) : content, note.category)
        isEditing = false
        editButton.forceActiveFocus()
    }

    savesAndCloses: false
    // The sheet's save keys (Ctrl+S, Ctrl+Return) are Done while the note is edited: they
    // store the edit and keep the note open, read-only.
    canSave: isEditing
    function save() {
        if (isEditing)
            done()
    }
    fill: "transparent"
    sectionSpacing: 16
    scrollBar: ScrollBar {}
    trailingItems: [
        IconButton {
            id: versionsButton
            objectName: "versionsButton"
            visible: !root.isEditing
            enabled: root.versionCount > 0
            symbol: "clock.arrow.circlepath"
            color: enabled ? Theme.blue : Theme.placeholderText
            size: Theme.title2 + 2
            leftPadding: Theme.spacing
            rightPadding: Theme.spacing
            accessibleName: qsTrId("earlier_versions")
            onClicked: root.earlierVersionsRequested()
        },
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

    // Read-only mode. The header is laid out by hand: a wrapped text inside a
    // RowLayout keeps the height of its first, narrow layout pass. A long title is
    // edited where it is shown, in pieces.
    Item {
        visible: !root.isEditing || root.isLongTitle
        Layout.fillWidth: true
        Layout.bottomMargin: 8
        implicitHeight: Math.max(detailIcon.height, root.isLongTitle ? longTitle.height : titleText.implicitHeight)

        SymbolIcon {
            id: detailIcon
            // Beside a long title's first line, not halfway down it.
            anchors.verticalCenter: root.isLongTitle ? undefined : parent.verticalCenter
            name: root.category ? root.category.icon : ""
            color: root.tint
            glowRadius: 10
            size: Theme.largeTitle
        }
        GlowShadow {
            source: titleText
            radius: titleText.height <= root.glowTitleHeight ? 5 : 0
            color: root.tint
        }
        Text {
            id: titleText
            visible: !root.isLongTitle
            x: detailIcon.width + Theme.spacing
            // As wide as the title, up to the room there is: the block stays next to
            // the icon, and inside it lines align as their own direction says (a
            // right-to-left title no longer moves to the far edge of a wide box).
            width: Math.min(implicitWidth, parent.width - x)
            anchors.verticalCenter: parent.verticalCenter
            text: root.isLongTitle ? "" : root.title
            textFormat: Text.PlainText
            font.pixelSize: Theme.largeTitle
            font.weight: Font.Bold
            color: Theme.label
            wrapMode: Text.Wrap
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        // Made only for a long title.
        Loader {
            id: longTitle
            x: titleText.x
            width: parent.width - x
            active: root.isLongTitle
            sourceComponent: NoteLongBody {
                objectName: "longTitle"
                flickable: root.scroller
                editing: root.isEditing
                text: root.title
                fontSize: Theme.largeTitle
                fontWeight: Font.Bold
                textColor: Theme.label
                readerRole: Accessible.Heading
                editorName: qsTrId("title")
            }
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
        visible: root.isEditing && !root.isLongTitle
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
            text: root.isLongTitle ? "" : root.title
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
        flickable: root.scroller
        editing: root.isEditing
        text: root.isLongBody ? root.content : ""
    }

    CategoryBadge {
        category: root.category
    }
}
