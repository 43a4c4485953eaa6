import QtQuick
import Qt5Compat.GraphicalEffects
import Plovi
import QtQuick.Layouts

// A category chip: optional symbol and a name, 10 points of padding, a rounded plate and
// a glow while selected. The home filter row and the category chooser differ only in
// their fills and colours.
// A row of chips is one Tab stop, like a radio group: only the selected chip takes Tab
// focus, Left and Right move the focus between the chips of the row and Home and End to its
// ends. `chosen` is a tap, Return, Space or an accessible action; a press that turns into a
// drag (scrolling the row) is not a tap and chooses nothing.
PlainButton {
    id: control

    property string symbol
    property color symbolColor: Theme.label
    property bool selected: false
    property color fill: Theme.systemGray5
    property color textColor: Theme.label
    property color glowColor: "transparent"

    signal chosen()

    // Lets a row tell its chips from its other children.
    readonly property bool isChip: true
    // Where the current press started, in the window, to tell a tap from a drag.
    property point pressOrigin
    property bool dragged: false

    padding: 10
    focusRadius: 10
    focusPolicy: selected ? Qt.StrongFocus : Qt.ClickFocus
    // One choice of a group, read as a radio button that is checked while selected. Not
    // checkable: a tap never toggles it (the row decides which chip is selected), so its
    // checked state changes once per choice, never off and on again.
    checkable: false
    checked: selected
    AccessibleState.role: Accessible.RadioButton
    Accessible.checkable: true
    Accessible.onToggleAction: if (control.enabled) control.clicked()

    onPressed: {
        pressOrigin = mapToItem(null, pressX, pressY)
        dragged = false
    }
    onPressXChanged: noteDrag()
    onPressYChanged: noteDrag()
    function noteDrag() {
        if (!pressed || dragged)
            return
        const p = mapToItem(null, pressX, pressY)
        if (Math.abs(p.x - pressOrigin.x) > Qt.styleHints.startDragDistance
                || Math.abs(p.y - pressOrigin.y) > Qt.styleHints.startDragDistance)
            dragged = true
    }
    onClicked: {
        if (!dragged)
            chosen()
        dragged = false
    }

    // Left and Right move the focus to the neighbouring chip of the same row, Home and End
    // to its first and last. The row (`chipRow`, a view with focusChip(index) and count)
    // makes only the chips on screen; it makes and shows the one wanted. `rowIndex` is the
    // chip's place in the row.
    property Item chipRow: null
    property int rowIndex: -1
    // Moves the focus `step` chips along, or with `toEnd` to the first (step < 0) or last.
    function focusNeighbour(step, toEnd) {
        if (chipRow)
            chipRow.focusChip(toEnd ? (step < 0 ? 0 : chipRow.count - 1) : rowIndex + step)
    }
    Keys.onLeftPressed: event => focusNeighbour(LayoutMirroring.enabled ? 1 : -1, false)
    Keys.onRightPressed: event => focusNeighbour(LayoutMirroring.enabled ? -1 : 1, false)
    Keys.onPressed: event => {
        if (event.modifiers !== Qt.NoModifier || (event.key !== Qt.Key_Home && event.key !== Qt.Key_End))
            return
        event.accepted = true
        focusNeighbour(event.key === Qt.Key_Home ? -1 : 1, true)
    }

    // The glow of the chip as drawn (plate and label), where the renderer can draw effects.
    layer.enabled: glowColor.a > 0 && Theme.effectsAvailable(GraphicsInfo.api)
    layer.effect: DropShadow {
        horizontalOffset: 0
        verticalOffset: 0
        radius: 10
        samples: 21
        color: control.glowColor
        transparentBorder: true
    }

    background: Rectangle {
        radius: 10
        color: control.fill
    }

    contentItem: RowLayout {
        spacing: Theme.spacing
        SymbolIcon {
            visible: control.symbol.length > 0
            name: control.symbol
            color: control.symbolColor
            glowRadius: 5
            size: Math.round(label.font.pixelSize * 1.2)
        }
        Text {
            id: label
            text: control.text
            textFormat: Text.PlainText
            font.pixelSize: Theme.subheadline
            color: control.textColor
        }
    }
}
