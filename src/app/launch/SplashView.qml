import QtQuick
import Qt5Compat.GraphicalEffects
import Plovi

// The root screen and the launch coordinator.
//
// First launch (the "isFirstLaunch" flag true or absent): 200 glowing dots appear at once,
// gather into the square above the centre from +1.0 s to +3.0 s while fading out, and the
// title fades in from +3.0 s to +4.0 s. A tap at any moment brings up the language choice;
// 0.5 s after it closes the release notes follow and the flag is stored false; 0.5 s after
// those close the home screen follows and stays. Later launches show the home screen at once.
//
// Every delayed step is a one-shot timer that is never cancelled and acts on this screen's
// own state, also while a cover is up over it.
Rectangle {
    id: splash

    // Screen-local state, in the order the launch sequence uses it.
    property bool isTextVisible: false
    readonly property ParticleField particles: field
    property bool showWhatsNew: false
    property bool isActive: false
    property bool showLanguageSelection: false
    // True from the language screen's closing until the release notes are presented: taps
    // in that half second must not bring the language screen back.
    property bool isBetweenScreens: false
    // Set once What's New has faded in (or is closed before that): from then on the home
    // screen is built and drawn ahead, hidden, so that it shows the moment the gap after
    // What's New ends. Not earlier, so as not to hold up What's New's own fade.
    property bool buildsHomeAhead: false
    // True while a presented screen covers the splash completely.
    readonly property bool isCovered: languageCover.opacity === 1 || whatsNewCover.opacity === 1
                                      || homeCover.opacity === 1

    // The ease-in-out curve of the launch animations (the standard cubic 0.42, 0, 0.58, 1).
    readonly property var easeInOut: [0.42, 0, 0.58, 1, 1, 1]
    // Set once the gathering has been started, so the dots animate their move; the dots are
    // placed without animation when they are made.
    property int particleMoveDuration: 0
    property int titleFadeDuration: 0
    property int languageFadeDuration: Theme.animationDuration
    property int homeFadeDuration: Theme.animationDuration

    readonly property bool effectsAvailable: GraphicsInfo.api !== GraphicsInfo.Software
                                             && GraphicsInfo.api !== GraphicsInfo.Unknown
                                             && GraphicsInfo.api !== GraphicsInfo.Null

    // Runs `step` once, `seconds` from now, on the GUI thread.
    function after(seconds, step) {
        const timer = delayedStep.createObject(splash, { interval: Math.round(seconds * 1000) })
        timer.triggered.connect(() => {
            step()
            timer.destroy()
        })
        timer.start()
    }

    function createParticles() {
        field.createParticles(splash.width, splash.height)
    }

    function moveParticlesToTextPosition() {
        field.moveParticlesToTextPosition(splash.width, splash.height)
    }

    function appear() {
        if (AppSettings.isFirstLaunch) {
            createParticles()
            after(1.0, () => {
                particleMoveDuration = 2000
                moveParticlesToTextPosition()
            })
            after(3.0, () => {
                titleFadeDuration = 1000
                isTextVisible = true
            })
        } else {
            homeFadeDuration = 0
            isActive = true
        }
    }

    function tap() {
        if (!AppSettings.isFirstLaunch || isBetweenScreens)
            return
        languageFadeDuration = 1000
        showLanguageSelection = true
    }

    color: "black"

    // The keyboard's way through the first launch: Return, Enter or Space does what a tap
    // does. (Inside the covers their own buttons take the keys first.)
    focus: true
    Keys.onPressed: event => {
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) {
            splash.tap()
            event.accepted = true
        }
    }

    // The appear action runs when the splash is first on screen, not when it is made: a first
    // launch can spend seconds compiling shaders before its first frame, and the opening
    // animation must not play out unseen meanwhile.
    property bool hasAppeared: false
    Connections {
        target: splash.Window.window
        enabled: !splash.hasAppeared
        function onFrameSwapped() {
            if (splash.hasAppeared)
                return
            splash.hasAppeared = true
            splash.appear()
        }
    }

    component MoveAnimation: NumberAnimation {
        duration: splash.particleMoveDuration
        easing.type: Easing.BezierSpline
        easing.bezierCurve: splash.easeInOut
    }

    Component {
        id: delayedStep
        Timer { repeat: false }
    }

    ParticleField { id: field }

    TapHandler {
        onTapped: splash.tap()
    }

    // What a screen reader offers on the splash: one control that continues, as a tap does.
    Item {
        objectName: "continueControl"
        anchors.fill: parent
        visible: AppSettings.isFirstLaunch && !splash.showLanguageSelection && !splash.isBetweenScreens
        Accessible.role: Accessible.Button
        Accessible.name: qsTrId("tap_to_continue")
        Accessible.onPressAction: splash.tap()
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
                easing.bezierCurve: splash.easeInOut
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
            font.pixelSize: 20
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
            font.pixelSize: 50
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

    FullScreenCover {
        id: languageCover
        objectName: "languageCover"
        presented: splash.showLanguageSelection
        fadeInDuration: splash.languageFadeDuration
        sourceComponent: LanguageSelectionView {}
        onDismissed: {
            splash.showLanguageSelection = false
            splash.isBetweenScreens = true
            splash.after(0.5, () => {
                splash.showWhatsNew = true
                AppSettings.isFirstLaunch = false
                splash.isBetweenScreens = false
            })
        }
    }

    FullScreenCover {
        id: whatsNewCover
        objectName: "whatsNewCover"
        presented: splash.showWhatsNew
        sourceComponent: WhatsNewView {}
        onOpacityChanged: if (opacity === 1) splash.buildsHomeAhead = true
        onDismissed: {
            splash.buildsHomeAhead = true
            splash.showWhatsNew = false
            splash.after(0.5, () => { splash.isActive = true })
        }
    }

    FullScreenCover {
        id: homeCover
        objectName: "homeCover"
        presented: splash.isActive
        preload: splash.buildsHomeAhead
        fadeInDuration: splash.homeFadeDuration
        sourceComponent: ContentView {}
    }
}
