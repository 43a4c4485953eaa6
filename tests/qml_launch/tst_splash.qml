import QtQuick
import QtTest
import Plovi
import PloviTest
import PloviLaunchTest

// The launch timeline: what the splash shows and presents, and when.
TestCase {
    id: testCase
    name: "SplashView"
    width: 390
    height: 844
    visible: true
    when: windowShown

    Component {
        id: splashComponent
        SplashView { width: 390; height: 844 }
    }

    function init() {
        LaunchTestSupport.setAppVersion("1.0")
        LaunchTestSupport.serveReleases('[{"tag_name":"1.0","body":"Notes of 1.0"}]', 200)
    }

    // Makes the splash and waits for its first frame, when its timeline starts.
    // `appearedAt` is that moment, noted exactly.
    property real appearedAt: 0
    function makeSplash(isFirstLaunch) {
        TestSupport.resetDefaults(isFirstLaunch)
        const splash = createTemporaryObject(splashComponent, testCase)
        splash.hasAppearedChanged.connect(() => { testCase.appearedAt = Date.now() })
        tryCompare(splash, "hasAppeared", true, 1000)
        return splash
    }

    function findByName(item, name) {
        if (!item)
            return null
        if (item.objectName === name)
            return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = findByName(item.children[i], name)
            if (found)
                return found
        }
        return null
    }

    function buttonLabelled(root, label) {
        if (!root)
            return null
        if (root.text === label && root.clicked !== undefined)
            return root
        for (let i = 0; i < root.children.length; ++i) {
            const found = buttonLabelled(root.children[i], label)
            if (found)
                return found
        }
        return null
    }

    function cover(splash, name) {
        return findByName(splash, name)
    }

    function test_timelineWaitsForTheFirstFrame() {
        TestSupport.resetDefaults(true)
        const splash = createTemporaryObject(splashComponent, testCase)
        compare(splash.hasAppeared, false)
        compare(splash.particles.count, 0)
        tryCompare(splash, "hasAppeared", true, 1000)
        compare(splash.particles.count, 200)
    }

    function test_firstLaunchRunsTheWholeSequence() {
        const splash = makeSplash(true)
        const field = splash.particles
        compare(field.count, 200, "200 dots at once")
        const start = field.get(0).position
        compare(field.get(0).dotOpacity, 1)
        verify(!splash.isTextVisible)

        // Still until +1.0 s, then all dots head for the square above the centre.
        tryVerify(() => field.get(0).dotOpacity === 0, 2000, "the gathering starts at +1.0 s")
        verify(Date.now() - appearedAt >= 950, "still until +1.0 s")
        const moved = field.get(0).position
        verify(moved.x !== start.x || moved.y !== start.y, "the dot has a new place")
        for (let i = 0; i < field.count; ++i) {
            const p = field.get(i).position
            verify(p.x >= 145 && p.x <= 245 && p.y >= 322 && p.y <= 422, "dot " + i + " at " + p)
        }
        verify(!splash.isTextVisible)
        tryCompare(splash, "isTextVisible", true, 3000, "the title fades in at +3.0 s")
        verify(Date.now() - appearedAt >= 2950)
        const title = findByName(splash, "titleBlock")
        tryCompare(title, "opacity", 1, 1500)
        compare(findByName(splash, "welcomeText").text, "Welcome to Plovi.Notes")
        compare(findByName(splash, "appNameText").text, "Plovi.Notes")

        // A tap brings up the language choice.
        mouseClick(splash, 200, 700)
        compare(splash.showLanguageSelection, true)
        const languageCover = cover(splash, "languageCover")
        verify(languageCover.screen !== null)
        tryCompare(languageCover, "opacity", 1, 1500)

        // First gap: the flag is stored false in the very step that presents What's New.
        let flagWrittenWhileWhatsNewShown = null
        const onFlag = () => { flagWrittenWhileWhatsNewShown = splash.showWhatsNew }
        AppSettings.isFirstLaunchChanged.connect(onFlag)
        mouseClick(buttonLabelled(languageCover.screen, "Русский (Russian)"))
        compare(AppSettings.selectedLanguage, "ru")
        compare(splash.showLanguageSelection, false)
        const closedAt = Date.now()
        compare(TestSupport.storedBool("isFirstLaunch"), true)
        compare(splash.showWhatsNew, false)
        tryCompare(splash, "showWhatsNew", true, 2000)
        verify(Date.now() - closedAt >= 450, "presented after the 0.5 s gap")
        compare(TestSupport.storedBool("isFirstLaunch"), false)
        compare(flagWrittenWhileWhatsNewShown, true)
        AppSettings.isFirstLaunchChanged.disconnect(onFlag)

        // What's New, in the language just chosen, with the notes of 1.0.
        const whatsNew = cover(splash, "whatsNewCover").screen
        verify(whatsNew !== null)
        tryCompare(whatsNew, "releaseNotes", "Notes of 1.0", 5000)
        const gotIt = findByName(whatsNew, "gotItButton")
        compare(gotIt.text, "Понятно!")
        // The notes can arrive before the screen has begun to fade in, when nothing of it
        // shows yet; a user clicks what they see.
        tryVerify(() => cover(splash, "whatsNewCover").visible, 3000, "What's New shows")
        waitForItemPolished(gotIt)

        // Closing it leads to the home screen 0.5 s later, for good.
        mouseClick(gotIt)
        const gotItAt = Date.now()
        compare(splash.showWhatsNew, false)
        compare(splash.isActive, false)
        tryCompare(splash, "isActive", true, 2000)
        verify(Date.now() - gotItAt >= 450, "home presented after the 0.5 s gap")
        verify(cover(splash, "homeCover").screen !== null)

        // With the flag false, taps on the splash do nothing.
        splash.tap()
        compare(splash.showLanguageSelection, false)
    }

    // A button that shows answers at once, also while its screen is still fading in.
    function test_gotItAnswersWhileFadingIn() {
        const splash = makeSplash(true)
        const whatsNewCover = cover(splash, "whatsNewCover")
        whatsNewCover.fadeInDuration = 60000
        mouseClick(splash, 200, 700)
        const languageCover = cover(splash, "languageCover")
        tryCompare(languageCover, "opacity", 1, 3000)
        mouseClick(buttonLabelled(languageCover.screen, "English"))
        tryCompare(splash, "showWhatsNew", true, 3000)
        tryVerify(() => whatsNewCover.opacity > 0, 3000, "fading in")
        verify(whatsNewCover.opacity < 0.5, "still fading in")
        const gotIt = findByName(whatsNewCover.screen, "gotItButton")
        waitForItemPolished(gotIt)
        mouseClick(gotIt)
        compare(splash.showWhatsNew, false)
    }

    function test_tapBeforeTheMove() {
        const splash = makeSplash(true)
        const field = splash.particles
        wait(200)
        mouseClick(splash, 100, 100)
        const languageCover = cover(splash, "languageCover")
        compare(splash.showLanguageSelection, true)
        // It fades in over a second.
        const tappedAt = Date.now()
        tryVerify(() => languageCover.opacity > 0 && languageCover.opacity < 1, 1000, "fading in")
        // Underneath, the timeline runs on: the move at +1.0 s, the title at +3.0 s.
        tryVerify(() => field.get(0).dotOpacity === 0, 2000)
        tryCompare(languageCover, "opacity", 1, 2000)
        verify(Date.now() - tappedAt >= 900, "the fade takes a second")
        tryCompare(splash, "isTextVisible", true, 2500)
        compare(splash.showLanguageSelection, true)
        compare(splash.showWhatsNew, false)
    }

    function test_repeatedTapsChangeNothing() {
        const splash = makeSplash(true)
        mouseClick(splash, 100, 100)
        const languageCover = cover(splash, "languageCover")
        const screen = languageCover.screen
        for (let i = 0; i < 3; ++i) {
            mouseClick(splash, 150 + 20 * i, 600)
            splash.tap()
        }
        compare(languageCover.screen, screen, "still the same language screen")
        compare(splash.showLanguageSelection, true)
        compare(splash.showWhatsNew, false)
        compare(TestSupport.storedBool("isFirstLaunch"), true)

        // Taps in the gap after the choice do not bring the language screen back.
        tryCompare(languageCover, "opacity", 1, 1500)
        TestSupport.setLanguage("zh")
        mouseClick(buttonLabelled(screen, "English"))
        compare(AppSettings.selectedLanguage, "en")
        compare(splash.showLanguageSelection, false)
        splash.tap()
        mouseClick(splash, 100, 100)
        compare(splash.showLanguageSelection, false)
        tryCompare(splash, "showWhatsNew", true, 1000)
        compare(splash.showLanguageSelection, false)
    }

    function test_laterLaunchGoesStraightHome() {
        const splash = makeSplash(false)
        compare(splash.isActive, true, "home screen presented at once")
        const homeCover = cover(splash, "homeCover")
        verify(homeCover.screen !== null)
        compare(homeCover.opacity, 1, "no fade")
        compare(splash.particles.count, 0)
        mouseClick(splash, 100, 100)
        splash.tap()
        compare(splash.showLanguageSelection, false)
        // Nothing is scheduled: no dots and no title, even after the first-launch timings.
        wait(3200)
        compare(splash.particles.count, 0)
        compare(splash.isTextVisible, false)
        compare(findByName(splash, "titleBlock").visible, false)
        compare(splash.showWhatsNew, false)
    }
}
