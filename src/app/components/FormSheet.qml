import QtQuick
import Plovi
import QtQuick.Controls.Basic
import QtQuick.Layouts

// A form shown in a modal sheet, over the note store: a bar with Cancel and Save and the
// form's name in large type under it, then the form's sections in a column that scrolls.
// The sheet (ModalSheet) talks to a form only through `canSave` and `save()`: its save
// shortcut runs `save()` while `canSave` holds.
//
// Save runs only while `canSave` holds and the form has a store: the form then stores what
// it holds (its `accepted` handler) and asks to be closed (`dismissRequested`); Cancel only
// asks to be closed, so nothing is kept. A screen that edits in place and stays open (a
// note's detail) sets `savesAndCloses` to false and brings its own buttons into the bar.
Item {
    id: form

    property NoteStore noteStore
    // The form's name, in large type under the bar; a screen without one shows no title.
    property string heading
    // Whether Save may run now; each form binds it to what it holds.
    property bool canSave: false
    // Cancel and Save in the bar, Save closing the sheet.
    property bool savesAndCloses: true
    // The fill behind the whole form.
    property color fill: Theme.groupedBackground
    // Room between the sections.
    property alias sectionSpacing: column.spacing
    // The bar's items, after Cancel and before Save.
    property alias leadingItems: navBar.leadingItems
    property alias trailingItems: navBar.trailingItems
    // The sections, top to bottom.
    default property alias sections: column.data
    // What scrolls the sections (a long text lays itself out by what it shows), and its
    // scroll bar, if any.
    readonly property alias scroller: scroller
    property ScrollBar scrollBar: null
    // A screen that lists many rows lays out the whole area under the bar itself (its own
    // list view, built row by row as they show) in place of the scrolling sections.
    property alias fixedContent: fixedArea.data
    // Laid over the whole form, bar included: a question that must be answered first.
    property alias overlays: overlayArea.data
    // An overlay covers the whole form (a colour picker): the bar and the sections under it
    // are hidden, out of the keyboard's and assistive technology's way.
    property bool covered: false

    // Save was taken: store what the form holds. The sheet closes right after.
    signal accepted()
    // Cancel, or a Save that stored: the presenter closes the sheet.
    signal dismissRequested()

    function save() {
        if (!canSave || !noteStore)
            return
        accepted()
        dismissRequested()
    }

    Rectangle {
        anchors.fill: parent
        color: form.fill
    }

    NavigationBar {
        id: navBar
        visible: !form.covered
        width: parent.width
        title: form.heading
        largeTitle: form.heading.length > 0
        leadingItems: [
            TextButton {
                visible: form.savesAndCloses
                text: qsTrId("cancel")
                onClicked: form.dismissRequested()
            }
        ]
        trailingItems: [
            TextButton {
                visible: form.savesAndCloses
                text: qsTrId("save")
                emphasized: true
                enabled: form.canSave
                onClicked: form.save()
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
        visible: !form.covered && fixedArea.children.length === 0
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: form.scrollBar

        ColumnLayout {
            id: column
            x: Theme.padding
            y: Theme.padding
            width: scroller.width - 2 * Theme.padding
            spacing: 24
        }
    }

    Item {
        id: fixedArea
        visible: !form.covered
        anchors.top: navBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
    }

    Item {
        id: overlayArea
        anchors.fill: parent
        z: 1
    }
}
