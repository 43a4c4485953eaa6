import QtQuick
import Plovi
import QtQuick.Layouts

// The form for a new note: title, body and category. Save is enabled only while both
// texts are non-empty as typed (spaces count), stores the note and closes the sheet;
// Cancel closes it and keeps nothing.
FormSheet {
    id: root

    property string title
    property string content
    property var category: Categories.personal

    heading: qsTrId("new_note")
    canSave: title.length > 0 && content.length > 0
    onAccepted: noteStore.addNote(title, content, category)

    Component.onCompleted: titleSection.field.forceActiveFocus()

    // A fade into the chooser's plate at one edge of the chip row, over the chips' band
    // only, so the plate's rounded corners stay clear.
    component EdgeFade: Rectangle {
        id: fade
        property bool shown: false
        // Which way the fade runs: to the right edge (trailing) or to the left (leading).
        property bool toRight: true

        y: chooser.glowRoom
        width: 48
        height: Math.max(0, chooser.height - 2 * chooser.glowRoom)
        opacity: shown ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 150 } }
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: Theme.withOpacity(Theme.groupedCell, fade.toRight ? 0 : 1) }
            GradientStop { position: 1; color: Theme.withOpacity(Theme.groupedCell, fade.toRight ? 1 : 0) }
        }
    }

    FormTextSection {
        id: titleSection
        header: qsTrId("title")
        headlineHeader: true
        value: root.title
        onEdited: text => root.title = text
        tabTarget: contentSection.field
    }

    FormTextSection {
        id: contentSection
        header: qsTrId("content")
        headlineHeader: true
        value: root.content
        onEdited: text => root.content = text
    }

    FormSection {
        Layout.fillWidth: true
        header: qsTrId("category")
        headlineHeader: true
        // The chip row fades out at an edge past which it scrolls further, so chips
        // out of view are hinted at even when the visible ones exactly fill the row.
        Item {
            Layout.fillWidth: true
            implicitHeight: chooser.implicitHeight

            CategoryChipRow {
                id: chooser
                anchors.fill: parent
                categories: root.noteStore ? root.noteStore.categories : []
                selectedCategory: root.category
                onPicked: c => root.category = c
            }

            // Shown while chips lie past that edge: the row keeps Theme.padding of
            // room before its first chip and after its last, which is not a chip.
            EdgeFade {
                objectName: "leadingFade"
                anchors.left: parent.left
                shown: chooser.contentX - chooser.originX > Theme.padding + 0.5
                toRight: false
            }
            EdgeFade {
                objectName: "trailingFade"
                anchors.right: parent.right
                shown: chooser.contentX - chooser.originX + chooser.width
                       < chooser.contentWidth - Theme.padding - 0.5
                toRight: true
            }
        }
    }
}
