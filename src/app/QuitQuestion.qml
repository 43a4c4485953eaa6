import QtQuick
import Plovi

// Asked when a quit finds changes that could not be saved: says why they could not be saved
// (the storage notice's words) and that quitting now loses them. "Stay" keeps the app open
// with the changes, which are saved as soon as that works; "Quit Without Saving" quits
// knowingly. It covers the window and keeps the keyboard while it is open; Escape stays.
FocusScope {
    id: root

    // The store whose changes could not be saved; the question shows while one is set.
    property NoteStore noteStore: null
    readonly property bool isOpen: noteStore !== null
    // Where the keyboard was before the question took it, to give it back on Stay.
    property Item focusBefore: null

    signal quitChosen()
    // The changes reached the disk while the question was open: the quit can go ahead.
    signal savedMeanwhile()

    function ask(store) {
        if (!isOpen)
            focusBefore = Window.activeFocusItem
        noteStore = store
        stayButton.forceActiveFocus(Qt.ActiveWindowFocusReason)
    }

    // Closes the question as the quit goes ahead.
    function dismiss() {
        noteStore = null
        focusBefore = null
    }

    function stay() {
        noteStore = null
        if (focusBefore)
            focusBefore.forceActiveFocus(Qt.OtherFocusReason)
        focusBefore = null
    }

    readonly property string reasonText: {
        if (!noteStore)
            return ""
        switch (noteStore.storageProblem) {
        case NoteStore.DiskFull: return qsTrId("save_failed_disk_full")
        case NoteStore.Locked: return qsTrId("save_failed_locked")
        case NoteStore.ReadOnly: return qsTrId("save_failed_read_only")
        case NoteStore.NewerVersion: return qsTrId("newer_version_read_only")
        }
        return qsTrId("save_failed_disk_error")
    }

    visible: isOpen
    z: 1000

    Connections {
        target: root.noteStore
        function onStorageStatusChanged() {
            if (root.noteStore && !root.noteStore.hasUnsavedChanges)
                root.savedMeanwhile()
        }
    }

    Keys.onEscapePressed: event => {
        root.stay()
        event.accepted = true
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.sheetDim
    }

    // Nothing under the question takes the pointer while it is open.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
        onWheel: wheel => wheel.accepted = true
    }

    Rectangle {
        id: card
        objectName: "quitQuestionCard"
        anchors.centerIn: parent
        width: Math.min(parent.width - 2 * Theme.padding, 360)
        height: content.implicitHeight + 2 * Theme.padding
        radius: 14
        color: Theme.elevatedBackground
        border.color: Theme.separator
        border.width: Theme.borderWidth

        Accessible.role: Accessible.Dialog
        Accessible.name: titleText.text

        Column {
            id: content
            x: Theme.padding
            y: Theme.padding
            width: card.width - 2 * Theme.padding
            spacing: 10

            Text {
                id: titleText
                objectName: "quitQuestionTitle"
                width: parent.width
                text: qsTrId("quit_unsaved_title")
                textFormat: Text.PlainText
                wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                font.family: Theme.fontFamily
                font.pixelSize: Theme.headline
                font.weight: Font.DemiBold
                color: Theme.label
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }

            Text {
                objectName: "quitQuestionText"
                width: parent.width
                text: root.reasonText + "\n" + qsTrId("quit_unsaved_lost")
                textFormat: Text.PlainText
                wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                font.family: Theme.fontFamily
                font.pixelSize: Theme.subheadline
                color: Theme.label
                Accessible.role: Accessible.AlertMessage
                Accessible.name: text
            }

            Flow {
                width: parent.width
                layoutDirection: Qt.RightToLeft
                spacing: Theme.spacing

                TextButton {
                    id: stayButton
                    objectName: "quitQuestionStay"
                    text: qsTrId("quit_stay")
                    emphasized: true
                    onClicked: root.stay()
                }

                TextButton {
                    objectName: "quitQuestionQuit"
                    text: qsTrId("quit_without_saving")
                    onClicked: root.quitChosen()
                }
            }
        }
    }
}
