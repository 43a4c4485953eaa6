import QtQuick
import Plovi

// The root screen: runs the launch and is the one place that reads and clears the
// first-launch flag.
//
// First launch (the "isFirstLaunch" flag true or absent): the splash plays its animation. A
// tap (or Return, Enter, Space) at any moment brings up the language choice; 0.5 s after it
// closes the release notes follow and the flag is stored false; 0.5 s after those close the
// home screen follows and stays. Later launches show the home screen at once. Should the
// home screen come up while the flag is still set, the flag is cleared a second later.
//
// Every delayed step is a one-shot timer that is never cancelled and acts on this flow's
// own state, also while a cover is up over the splash.
Item {
    id: flow

    // Where the launch stands, in the order the sequence uses it.
    readonly property alias particles: splash.particles
    readonly property alias isTextVisible: splash.isTextVisible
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

    property int languageFadeDuration: Theme.animationDuration
    property int homeFadeDuration: Theme.animationDuration

    function appear() {
        if (AppSettings.isFirstLaunch) {
            splash.play()
            splash.focusContinue()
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

    // The keyboard's way through the first launch: Return, Enter or Space does what a tap
    // does. (Inside the covers their own buttons take the keys first.)
    focus: true
    Keys.onPressed: event => {
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) {
            flow.tap()
            event.accepted = true
        }
    }

    // The launch starts when the splash is first on screen, not when it is made: a first
    // launch can spend seconds compiling shaders before its first frame, and the opening
    // animation must not play out unseen meanwhile.
    property bool hasAppeared: false
    Connections {
        target: flow.Window.window
        enabled: !flow.hasAppeared
        function onFrameSwapped() {
            if (flow.hasAppeared)
                return
            flow.hasAppeared = true
            flow.appear()
        }
    }

    SplashView {
        id: splash
        objectName: "splash"
        anchors.fill: parent
        acceptsContinue: AppSettings.isFirstLaunch && !flow.showLanguageSelection && !flow.isBetweenScreens
        isCovered: languageCover.opacity === 1 || whatsNewCover.opacity === 1 || homeCover.opacity === 1
        onContinueRequested: flow.tap()
    }

    // The half second between the language screen and What's New; the flag is stored false
    // in the very step that presents What's New.
    Timer {
        id: gapAfterLanguage
        interval: 500
        onTriggered: {
            flow.showWhatsNew = true
            AppSettings.isFirstLaunch = false
            flow.isBetweenScreens = false
        }
    }

    // The half second between What's New and the home screen.
    Timer {
        id: gapAfterWhatsNew
        interval: 500
        onTriggered: flow.isActive = true
    }

    // Clears a flag that is still set a second after the home screen came up.
    Timer {
        id: firstLaunchEnd
        interval: 1000
        onTriggered: AppSettings.isFirstLaunch = false
    }
    onIsActiveChanged: if (isActive && AppSettings.isFirstLaunch) firstLaunchEnd.start()

    FullScreenCover {
        id: languageCover
        objectName: "languageCover"
        presented: flow.showLanguageSelection
        fadeInDuration: flow.languageFadeDuration
        sourceComponent: LanguageSelectionView {}
        onDismissed: {
            flow.showLanguageSelection = false
            flow.isBetweenScreens = true
            gapAfterLanguage.start()
        }
    }

    FullScreenCover {
        id: whatsNewCover
        objectName: "whatsNewCover"
        presented: flow.showWhatsNew
        sourceComponent: WhatsNewView {}
        onOpacityChanged: if (opacity === 1) flow.buildsHomeAhead = true
        onDismissed: {
            flow.buildsHomeAhead = true
            flow.showWhatsNew = false
            gapAfterWhatsNew.start()
        }
    }

    FullScreenCover {
        id: homeCover
        objectName: "homeCover"
        presented: flow.isActive
        preload: flow.buildsHomeAhead
        fadeInDuration: flow.homeFadeDuration
        sourceComponent: ContentView {}
    }
}
