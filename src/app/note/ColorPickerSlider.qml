import QtQuick
import Plovi

// One slider of the colour picker: its name and value above a coloured track with a round
// thumb. The keyboard moves it by a step with the arrow keys, by `pageStep` with Page Up and
// Page Down, and to either end with Home and End; the pointer sets it where it presses and
// drags. Assistive technology sees a slider named by `label`, with the value as a number
// (its value interface reads `value`, `minimumValue`, `maximumValue` and `stepSize`) and in
// words (`spokenValue`, the description), and can step it with the increase and decrease
// actions.
Item {
    id: slider

    property string label
    // The value as shown beside the name ("210°") and as read out ("210 degrees").
    property string shownValue
    property string spokenValue
    property real value: 0
    property real minimumValue: 0
    property real maximumValue: 100
    property real stepSize: 1
    property real pageStep: 10
    // The track: its colours from left to right, over a checkerboard where `checkered`.
    property var trackColors: []
    property bool checkered: false
    // What the thumb shows: the colour at the slider's value.
    property color thumbColor: Theme.white
    // Whether the focus ring shows while the slider has the keyboard.
    property bool keyboardInUse: false

    // The user moved the slider with a key or the pointer.
    signal keyboardUsed()
    signal pointerUsed()

    function setValue(v) {
        const stepped = Math.round(v / stepSize) * stepSize
        value = Math.max(minimumValue, Math.min(maximumValue, stepped))
    }

    implicitWidth: 240
    implicitHeight: header.height + 8 + trackArea.height
    activeFocusOnTab: true

    Accessible.role: Accessible.Slider
    Accessible.name: label
    Accessible.description: spokenValue
    Accessible.focusable: true
    Accessible.onIncreaseAction: setValue(value + stepSize)
    Accessible.onDecreaseAction: setValue(value - stepSize)

    Keys.onPressed: event => {
        switch (event.key) {
        case Qt.Key_Left:
        case Qt.Key_Down:
            setValue(value - stepSize)
            break
        case Qt.Key_Right:
        case Qt.Key_Up:
            setValue(value + stepSize)
            break
        case Qt.Key_PageUp:
            setValue(value + pageStep)
            break
        case Qt.Key_PageDown:
            setValue(value - pageStep)
            break
        case Qt.Key_Home:
            setValue(minimumValue)
            break
        case Qt.Key_End:
            setValue(maximumValue)
            break
        default:
            return
        }
        event.accepted = true
        slider.keyboardUsed()
    }

    Item {
        id: header
        width: parent.width
        height: Math.max(nameText.implicitHeight, valueText.implicitHeight)

        Text {
            id: nameText
            anchors.left: parent.left
            anchors.right: valueText.left
            anchors.rightMargin: Theme.spacing
            text: slider.label
            textFormat: Text.PlainText
            font.pixelSize: Theme.subheadline
            color: Theme.label
            elide: Text.ElideRight
            Accessible.ignored: true
        }

        Text {
            id: valueText
            anchors.right: parent.right
            text: slider.shownValue
            textFormat: Text.PlainText
            font.pixelSize: Theme.subheadline
            color: Theme.secondaryLabel
            Accessible.ignored: true
        }
    }

    Item {
        id: trackArea
        y: header.height + 8
        width: parent.width
        height: thumb.height

        ColorPickerFill {
            id: track
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            height: 24
            radius: height / 2
            colors: slider.trackColors
            checkered: slider.checkered
        }

        FocusRing {
            anchors.fill: track
            focused: slider.activeFocus && slider.keyboardInUse
            cornerRadius: track.radius
        }

        Rectangle {
            id: thumb
            readonly property real span: Math.max(1, slider.maximumValue - slider.minimumValue)
            x: (slider.value - slider.minimumValue) / span * (trackArea.width - width)
            width: 28
            height: 28
            radius: 14
            color: Theme.white
            border.color: Qt.rgba(0, 0, 0, 0.3)
            border.width: 1
            Rectangle {
                anchors.fill: parent
                anchors.margins: 4
                radius: width / 2
                color: slider.thumbColor
                border.color: Qt.rgba(0, 0, 0, 0.15)
                border.width: 1
            }
        }

        MouseArea {
            anchors.fill: parent
            anchors.topMargin: -6
            anchors.bottomMargin: -6
            preventStealing: true
            function setFromX(x) {
                const usable = Math.max(1, width - thumb.width)
                const fraction = Math.max(0, Math.min(1, (x - thumb.width / 2) / usable))
                slider.setValue(slider.minimumValue + fraction * (slider.maximumValue - slider.minimumValue))
            }
            onPressed: mouse => {
                slider.forceActiveFocus(Qt.MouseFocusReason)
                slider.pointerUsed()
                setFromX(mouse.x)
            }
            onPositionChanged: mouse => {
                if (pressed)
                    setFromX(mouse.x)
            }
        }
    }
}
