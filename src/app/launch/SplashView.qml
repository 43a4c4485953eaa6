import QtQuick
import Qt5Compat.GraphicalEffects
import Plovi

// The first-launch splash: black, with 200 glowing dots and the title. play() runs the
// animation: the dots appear at once, gather into the square above the centre from +1.0 s
// to +3.0 s while fading out, and the title fades in from +3.0 s to +4.0 s. A tap, or the
// screen reader's continue control, emits continueRequested(); what follows is the launch
// flow's business. Both delayed steps are one-shot timers that are never cancelled, so the
// animation runs on also while a screen covers the splash.
Rectangle {
    id: splash

    property bool isTextVisible: false
    readonly property ParticleField particles: field
    // Whether a tap would continue now: only then is the continue control offered.
    property bool acceptsContinue: false
    // True while a presented screen covers the splash completely.
    property bool isCovered: false

    // Set once the gathering has been started, so the dots animate their move; the dots are
    // placed without animation when they are made.
    property int particleMoveDuration: 0
    property int titleFadeDuration: 0

    readonly property bool effectsAvailable: Theme.effectsAvailable(GraphicsInfo.api)

    // The user asked to go on: a tap anywhere, or the continue control's press action.
    signal continueRequested()

    function play() {
        field.createParticles(splash.width, splash.height)
        gathering.start()
        titleFadeIn.start()
    }

    color: "black"

    Timer {
        id: gathering
        interval: 1000
        onTriggered: {
            splash.particleMoveDuration = 2000
            field.moveParticlesToTextPosition(splash.width, splash.height)
        }
    }

    Timer {
        id: titleFadeIn
        interval: 3000
        onTriggered: {
            splash.titleFadeDuration = 1000
            splash.isTextVisible = true
        }
    }

    component MoveAnimation: NumberAnimation {
        duration: splash.particleMoveDuration
        easing.type: Easing.BezierSpline
        easing.bezierCurve: Theme.easeInOut
    }

    ParticleField { id: field }

    TapHandler {
        onTapped: splash.continueRequested()
    }

    // Puts the keyboard on the continue control, while it is offered.
    function focusContinue() {
        if (continueControl.visible)
            continueControl.forceActiveFocus(Qt.OtherFocusReason)
    }

    // The splash's one control: it continues, as a tap does. It has the keyboard from the
    // start (Return, Enter or Space), Tab reaches it, and a screen reader reads it. It lies
    // over the title, where its focus ring shows once the title is there; it draws nothing
    // else.
    PlainButton {
        id: continueControl
        objectName: "continueControl"
        anchors.centerIn: titleBlock
        width: titleBlock.width + 2 * Theme.padding
        height: titleBlock.height + 2 * Theme.padding
        visible: splash.acceptsContinue
        focusRadius: 20
        showsFocusRing: splash.isTextVisible
        text: qsTrId("tap_to_continue")
        onClicked: splash.continueRequested()
    }

    // The particle layer: each dot a white disc in a soft white halo, both fading with the dot.
    Item {
        id: particleLayer
        anchors.fill: parent

        Repeater {
            model: field

            // One quad for the halo and one for the disc: both textures are small enough to
            // share the scene graph's atlas, so all 400 quads are drawn in one batch.
            delegate: Image {
                id: dot
                required property real size
                required property point position
                required property real dotOpacity
                required property real glowRadius

                // The halo: a blurred white disc whose blur spreads about 1.5 glow radii.
                source: "images/softglow.png"
                width: size + 3 * glowRadius
                height: width
                x: position.x - width / 2
                y: position.y - height / 2
                opacity: dotOpacity
                smooth: true

                // The gathering: every dot moves and fades with the same curve, start and length.
                Behavior on x { enabled: splash.particleMoveDuration > 0; MoveAnimation {} }
                Behavior on y { enabled: splash.particleMoveDuration > 0; MoveAnimation {} }
                Behavior on opacity { enabled: splash.particleMoveDuration > 0; MoveAnimation {} }

                Image {
                    source: "images/softdot.png"
                    anchors.centerIn: parent
                    width: dot.size
                    height: dot.size
                    smooth: true
                }
            }
        }
    }

    // The title block, shown from the moment the timeline sets isTextVisible.
    Column {
        id: titleBlock
        objectName: "titleBlock"
        anchors.centerIn: parent
        spacing: 8
        // Hidden, and so out of a screen reader's way, while a screen covers the splash whole.
        visible: opacity > 0 && !splash.isCovered
        opacity: splash.isTextVisible ? 1 : 0

        Behavior on opacity {
            NumberAnimation {
                duration: splash.titleFadeDuration
                easing.type: Easing.BezierSpline
                easing.bezierCurve: Theme.easeInOut
            }
        }

        Text {
            id: welcome
            objectName: "welcomeText"
            anchors.horizontalCenter: parent.horizontalCenter
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            text: qsTrId("welcome_message")
            textFormat: Text.PlainText
            font.family: Theme.fontFamily
            font.pixelSize: Theme.scaled(20)
            // At a large text size a long welcome wraps inside the screen.
            width: Math.min(implicitWidth, splash.width - 2 * Theme.padding)
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            // The light weight asked for has no face of its own here: DejaVu's next lighter
            // face is ExtraLight, hairline strokes that draw dim grey at 20 px, never white.
            // The regular face is the lightest that draws white.
            font.weight: Font.Normal
            color: "white"
            layer.enabled: splash.effectsAvailable
            layer.effect: Glow {
                color: "white"
                radius: 10
                samples: 21
                spread: 0
                transparentBorder: true
            }
        }

        Text {
            objectName: "appNameText"
            anchors.horizontalCenter: parent.horizontalCenter
            Accessible.role: Accessible.Heading
            Accessible.name: text
            text: "Plovi.Notes"
            textFormat: Text.PlainText
            font.family: Theme.fontFamily
            font.pixelSize: Theme.scaled(50)
            // At a large text size the name shrinks to fit across the screen.
            width: Math.min(implicitWidth, splash.width - 2 * Theme.padding)
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: Theme.largeTitle
            horizontalAlignment: Text.AlignHCenter
            font.bold: true
            color: "white"
            layer.enabled: splash.effectsAvailable
            layer.effect: Glow {
                color: "white"
                radius: 10
                samples: 21
                spread: 0
                transparentBorder: true
            }
        }
    }
}
