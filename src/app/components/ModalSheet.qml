import QtQuick
import Plovi

// A modal sheet over the whole window: it slides up over a dimmed parent while `open` is
// true and slides away when it turns false. The content (`content`, a Component) is built
// anew at every opening, so each opening starts fresh. The user closes it by dragging
// it down (from anywhere but a text field or content scrolled away from its top: the
// sheet follows the pointer and springs back when let go early), or with Escape; both
// only emit `dismissed()`, and the presenter answers by putting its controlling state
// back (which sets `open` to false). The content is a form (FormSheet): it saves with
// Ctrl+S or Ctrl+Return while it can.
Item {
    id: sheet

    property bool open: false
    // Makes the presented form (a FormSheet).
    property Component content
    // What assistive technology calls the sheet: the presented screen's title.
    property string title
    // Where the keyboard goes when the sheet closes and the control it came from is gone.
    property Item fallbackFocus: null
    readonly property Item contentItem: loader.item
    // The presented form, while it is built.
    readonly property FormSheet form: loader.item
    // What the presented screen calls to close itself.
    function dismiss() { dismissed() }

    signal dismissed()

    // Gap kept above the sheet so the dimmed screen behind shows it is a layer on top.
    readonly property real topGap: Math.min(48, height * 0.06)
    readonly property real dragOffset: panel.dragOffset
    readonly property bool shown: open || slide.running || panel.y < height

    anchors.fill: parent
    visible: shown
    z: 10
    // The slide ends with its last step of y, while it still counts as running: the screen
    // it showed is let go once the sheet is gone.
    onShownChanged: if (!shown) loader.active = false

    // The control that had the keyboard when the sheet opened, given it back on closing.
    property Item returnFocusTo: null
    property bool returnFocusVisibly: false

    onOpenChanged: {
        if (open) {
            returnFocusTo = Window.activeFocusItem
            returnFocusVisibly = returnFocusTo !== null && returnFocusTo.visualFocus === true
            // A new screen for every opening.
            loader.active = false
            loader.active = true
            panel.forceActiveFocus()
        } else {
            // Later: the screen behind is enabled again by the same change that closed us.
            Qt.callLater(restoreFocus)
        }
    }

    // A popup of the presented screen (a colour dialog, say) hands the keyboard to the
    // window's root when it closes, out of the sheet, where Escape and Tab do nothing.
    // While the sheet is open, the keyboard comes back into it, to where it was.
    Connections {
        target: sheet.open ? sheet.Window.window : null
        function onActiveFocusItemChanged() {
            Qt.callLater(sheet.takeBackFocus)
        }
    }
    function takeBackFocus() {
        const window = sheet.Window.window
        if (sheet.open && window && window.activeFocusItem === window.contentItem)
            panel.forceActiveFocus()
    }

    function restoreFocus() {
        if (open)
            return
        const usable = it => it !== null && it.visible && it.enabled && it.Window.window !== null
        const target = usable(returnFocusTo) ? returnFocusTo : fallbackFocus
        returnFocusTo = null
        if (target)
            target.forceActiveFocus(returnFocusVisibly ? Qt.TabFocusReason : Qt.OtherFocusReason)
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.sheetDim
        opacity: sheet.open ? Math.max(0, 1 - sheet.dragOffset / Math.max(1, panel.height)) : 0
        Behavior on opacity { NumberAnimation { duration: Theme.animationDuration; easing.type: Theme.animationEasing } }
        // The screen behind takes no input while a sheet covers it.
        MouseArea { anchors.fill: parent; enabled: sheet.open; acceptedButtons: Qt.AllButtons; onWheel: wheel => wheel.accepted = true }
    }

    SheetPanel {
        id: panel

        width: parent.width
        height: parent.height - sheet.topGap
        y: (sheet.open ? sheet.topGap : sheet.height) + sheet.dragOffset
        Behavior on y {
            enabled: !panel.dragging
            NumberAnimation { id: slide; duration: Theme.animationDuration; easing.type: Theme.animationEasing }
        }

        Keys.onEscapePressed: event => sheet.dismiss()
        // Let go past a fifth of the sheet, or flung down, the drag closes the sheet.
        onReleased: (offset, velocity) => {
            if (offset > height * 0.2 || velocity > 800)
                sheet.dismiss()
        }

        // Ctrl+S or Ctrl+Return saves the presented form while its Save is enabled.
        Shortcut {
            sequences: [StandardKey.Save, "Ctrl+Return", "Ctrl+Enter"]
            enabled: sheet.open && sheet.form !== null && sheet.form.canSave
            onActivated: sheet.form.save()
        }
        Accessible.role: Accessible.Dialog
        Accessible.name: sheet.title
        // A closed sheet leaves the accessible tree, and what it showed is gone with it.
        Accessible.ignored: !sheet.shown

        onYChanged: {
            if (!sheet.open && !slide.running && y >= sheet.height)
                loader.active = false
        }

        Rectangle {
            anchors.fill: parent
            // Square bottom corners: extend below the window.
            anchors.bottomMargin: -radius
            radius: 10
            color: Theme.elevatedBackground
        }

        Loader {
            id: loader
            anchors.fill: parent
            active: false
            sourceComponent: sheet.content
            focus: true
        }

        Rectangle {
            id: grabber
            anchors.horizontalCenter: parent.horizontalCenter
            y: 5
            width: 36
            height: 5
            radius: 2.5
            color: Theme.withOpacity(Theme.gray, 0.5)
        }
    }
}
