import QtQuick
import Plovi
import QtQuick.Controls.Basic
import QtQuick.Layouts

// A toolbar button that pulls down a menu of entries, each a text with a symbol on its
// trailing side and, when it has one, its keyboard shortcut before the symbol.
// `entries`: [{ text, symbol, action, shortcut (optional, as shown), isEnabled (optional: a
// function, read in a binding, that says whether the entry can be chosen now) }]. Escape or
// a tap outside closes it.
IconButton {
    id: root

    property var entries: []

    symbol: "ellipsis.circle"
    color: Theme.blue
    size: Theme.scaled(26)
    padding: 6
    accessibleName: qsTrId("more")
    // A menu button: it opens a popup, expanded while that is open.
    AccessibleState.hasPopup: true
    AccessibleState.expanded: popup.visible
    onClicked: popup.visible ? popup.close() : popup.open()

    readonly property alias isOpen: popup.visible
    // 1 once the popup has faded in.
    readonly property alias openness: popup.opacity

    Popup {
        id: popup
        y: root.height + 4
        x: root.width - width
        // As wide as the entries want, within the window.
        width: Math.min(Math.max(220, entriesColumn.implicitWidth), Math.max(220, root.Window.width - 16))
        padding: 0
        modal: false
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent

        onOpened: if (repeater.count > 0) repeater.itemAt(0).forceActiveFocus(Qt.TabFocusReason)
        // Closed by Escape, a tap outside or the button: the keyboard goes back to the button
        // (Qt would leave it on the window itself). An entry has put it where it wants it.
        onClosed: {
            const focused = root.Window.activeFocusItem
            if (focused === null || focused === root.Window.contentItem)
                root.forceActiveFocus(Qt.TabFocusReason)
        }
        // The popup's own item is the menu for assistive technology, named like its button.
        Component.onCompleted: {
            const frame = contentItem.parent
            if (frame) {
                frame.Accessible.name = Qt.binding(function () { return root.accessibleName })
                frame.AccessibleState.role = Accessible.PopupMenu
            }
        }

        enter: Transition {
            NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 150 }
            NumberAnimation { property: "scale"; from: 0.9; to: 1; duration: 150; easing.type: Theme.easeOut }
        }
        exit: Transition {
            NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 120 }
        }

        background: Item {
            SoftShadow {
                target: menuPlate
                radius: 12
                cornerRadiusOfTarget: 13
                color: Theme.withOpacity(Theme.black, 0.25)
            }
            Rectangle {
                id: menuPlate
                anchors.fill: parent
                radius: 13
                color: Theme.dark ? "#2C2C2E" : "#F9F9F9"
                border.color: Theme.separator
                border.width: 0.5
            }
        }

        contentItem: ColumnLayout {
            id: entriesColumn
            spacing: 0

            Repeater {
                id: repeater
                model: root.entries
                delegate: PlainButton {
                    id: entry
                    required property var modelData
                    required property int index
                    Layout.fillWidth: true
                    text: modelData.text
                    enabled: modelData.isEnabled ? modelData.isEnabled() : true
                    // A menu entry, with its shortcut said after it.
                    AccessibleState.role: Accessible.MenuItem
                    AccessibleState.shortcut: modelData.shortcut || ""
                    Accessible.description: modelData.shortcut || ""
                    focusRadius: 8
                    padding: 12
                    leftPadding: Theme.padding
                    rightPadding: Theme.padding
                    KeyNavigation.down: index + 1 < repeater.count ? repeater.itemAt(index + 1) : null
                    KeyNavigation.up: index > 0 ? repeater.itemAt(index - 1) : null
                    background: Rectangle {
                        color: entry.pressed || entry.hovered ? Theme.systemGray5 : "transparent"
                        radius: 13
                        Rectangle {
                            visible: entry.index > 0
                            width: parent.width
                            height: 0.5
                            color: Theme.separator
                        }
                    }
                    contentItem: RowLayout {
                        // A padding's gap after the text, a spacing's between shortcut and symbol.
                        spacing: Theme.spacing
                        Text {
                            Layout.fillWidth: true
                            Layout.rightMargin: Theme.padding - Theme.spacing
                            text: entry.text
                            textFormat: Text.PlainText
                            font.pixelSize: Theme.body
                            color: entry.enabled ? Theme.label : Theme.placeholderText
                            elide: Text.ElideRight
                        }
                        Text {
                            objectName: "shortcutText"
                            visible: text.length > 0
                            text: entry.modelData.shortcut || ""
                            textFormat: Text.PlainText
                            font.pixelSize: Theme.subheadline
                            color: Theme.secondaryLabel
                        }
                        SymbolIcon {
                            name: entry.modelData.symbol
                            color: entry.enabled ? Theme.label : Theme.placeholderText
                            size: Theme.iconSize
                        }
                    }
                    onClicked: {
                        // The keyboard leaves the popup first, so that closing it does not pull
                        // the focus away from what the entry opens.
                        root.forceActiveFocus(Qt.TabFocusReason)
                        popup.close()
                        entry.modelData.action()
                    }
                }
            }
        }
    }
}
