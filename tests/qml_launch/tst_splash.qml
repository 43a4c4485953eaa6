import QtQuick
import QtTest
import Plovi
import PloviTest
import PloviLaunchTest
import "../qmlshared/TestHelpers.js" as Helpers

// The launch timeline: what the splash shows and presents, and when.
TestCase {
    id: testCase
    name: "LaunchFlow"
    width: 390
    height: 844
    visible: true
    when: windowShown

    Component {
        id: splashComponent
        LaunchFlow { width: 390; height: 844 }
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
        tryCompare(splash, "hasAppeared", true, 10000)
        return splash
    }

    function cover(splash, name) {
        return Helpers.findByName(splash, name)
    }

    function test_timelineWaitsForTheFirstFrame() {
        TestSupport.resetDefaults(true)
        const splash = createTemporaryObject(splashComponent, testCase)
        compare(splash.hasAppeared, false)
        compare(splash.particles.count, 0)
        tryCompare(splash, "hasAppeared", true, 10000)
        compare(splash.particles.count, 200)
    }

    function test_firstLaunchRunsTheWholeSequence() {
        const splash = makeSplash(true)
        const field = splash.particles
        compare(field.count, 200, "200 dots at once")
        const start = field.get(0).position
        compare(field.get(0).dotOpacity, 1)
        verify(!splash.isTextVisible)
        // The moments the timeline's steps run, noted as they happen, with what showed then.
        let movedAt = 0, textVisibleWhenMoved = null, textShownAt = 0
        field.dataChanged.connect(() => {
            movedAt = Date.now()
            textVisibleWhenMoved = splash.isTextVisible
        })
        splash.isTextVisibleChanged.connect(() => { textShownAt = Date.now() })

        // Still until +1.0 s, then all dots head for the square above the centre.
        tryVerify(() => field.get(0).dotOpacity === 0, 10000, "the gathering starts")
        verify(movedAt - appearedAt >= 950, "still until +1.0 s")
        const moved = field.get(0).position
        verify(moved.x !== start.x || moved.y !== start.y, "the dot has a new place")
        for (let i = 0; i < field.count; ++i) {
            const p = field.get(i).position
            verify(p.x >= 145 && p.x <= 245 && p.y >= 322 && p.y <= 422, "dot " + i + " at " + p)
        }
        compare(textVisibleWhenMoved, false, "no title while the dots move")
        tryCompare(splash, "isTextVisible", true, 10000, "the title fades in")
        verify(textShownAt - appearedAt >= 2950, "the title fades in at +3.0 s")
        const title = Helpers.findByName(splash, "titleBlock")
        tryCompare(title, "opacity", 1, 10000)
        compare(Helpers.findByName(splash, "welcomeText").text, "Welcome to Plovi.Notes")
        compare(Helpers.findByName(splash, "appNameText").text, "Plovi.Notes")

        // A tap brings up the language choice.
        mouseClick(splash, 200, 700)
        compare(splash.showLanguageSelection, true)
        const languageCover = cover(splash, "languageCover")
        verify(languageCover.screen !== null)
        tryCompare(languageCover, "opacity", 1, 10000)
        Helpers.waitForLayout(testCase)

        // First gap: the flag is stored false in the very step that presents What's New.
        let flagWrittenWhileWhatsNewShown = null
        const onFlag = () => { flagWrittenWhileWhatsNewShown = splash.showWhatsNew }
        AppSettings.isFirstLaunchChanged.connect(onFlag)
        let whatsNewShownAt = 0
        splash.showWhatsNewChanged.connect(() => {
            if (splash.showWhatsNew)
                whatsNewShownAt = Date.now()
        })
        const closedAt = Date.now()
        mouseClick(Helpers.buttonLabelled(languageCover.screen, "Русский (Russian)"))
        compare(AppSettings.selectedLanguage, "ru")
        compare(splash.showLanguageSelection, false)
        compare(TestSupport.storedBool("isFirstLaunch"), true)
        compare(splash.showWhatsNew, false)
        tryCompare(splash, "showWhatsNew", true, 10000)
        verify(whatsNewShownAt - closedAt >= 450, "presented after the 0.5 s gap")
        compare(TestSupport.storedBool("isFirstLaunch"), false)
        compare(flagWrittenWhileWhatsNewShown, true)
        AppSettings.isFirstLaunchChanged.disconnect(onFlag)

        // What's New, in the language just chosen, with the notes of 1.0.
        const whatsNew = cover(splash, "whatsNewCover").screen
        verify(whatsNew !== null)
        tryCompare(whatsNew, "releaseNotes", "Notes of 1.0", 10000)
        const gotIt = Helpers.findByName(whatsNew, "gotItButton")
        compare(gotIt.text, "Понятно!")
        // The notes can arrive before the screen has begun to fade in, when nothing of it
        // shows yet; a user clicks what they see.
        tryVerify(() => cover(splash, "whatsNewCover").visible, 10000, "What's New shows")
        waitForItemPolished(gotIt)
        Helpers.waitForLayout(testCase)

        // Closing it leads to the home screen 0.5 s later, for good.
        let homeShownAt = 0
        splash.isActiveChanged.connect(() => { homeShownAt = Date.now() })
        const gotItAt = Date.now()
        mouseClick(gotIt)
        compare(splash.showWhatsNew, false)
        compare(splash.isActive, false)
        tryCompare(splash, "isActive", true, 10000)
        verify(homeShownAt - gotItAt >= 450, "home presented after the 0.5 s gap")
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
        tryCompare(languageCover, "opacity", 1, 10000)
        Helpers.waitForLayout(testCase)
        mouseClick(Helpers.buttonLabelled(languageCover.screen, "English"))
        tryCompare(splash, "showWhatsNew", true, 10000)
        tryVerify(() => whatsNewCover.opacity > 0, 10000, "fading in")
        const gotIt = Helpers.findByName(whatsNewCover.screen, "gotItButton")
        waitForItemPolished(gotIt)
        Helpers.waitForLayout(testCase)
        verify(whatsNewCover.opacity < 0.5, "still fading in")
        mouseClick(gotIt)
        compare(splash.showWhatsNew, false)
    }

    function test_tapBeforeTheMove() {
        const splash = makeSplash(true)
        const field = splash.particles
        const languageCover = cover(splash, "languageCover")
        // Every opacity the cover takes on its way in, and when it is fully shown.
        const opacities = []
        let fadedInAt = 0
        languageCover.opacityChanged.connect(() => {
            opacities.push(languageCover.opacity)
            if (languageCover.opacity === 1)
                fadedInAt = Date.now()
        })
        const tappedAt = Date.now()
        mouseClick(splash, 100, 100)
        compare(field.get(0).dotOpacity, 1, "tapped before the move")
        compare(splash.showLanguageSelection, true)
        // Underneath, the timeline runs on: the move at +1.0 s, the title at +3.0 s.
        tryVerify(() => field.get(0).dotOpacity === 0, 10000)
        // It fades in over a second.
        tryCompare(languageCover, "opacity", 1, 10000)
        verify(opacities.some(o => o > 0 && o < 1), "fading in, not at once")
        verify(fadedInAt - tappedAt >= 900, "the fade takes a second")
        tryCompare(splash, "isTextVisible", true, 10000)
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
        tryCompare(languageCover, "opacity", 1, 10000)
        Helpers.waitForLayout(testCase)
        TestSupport.setLanguage("zh")
        mouseClick(Helpers.buttonLabelled(screen, "English"))
        compare(AppSettings.selectedLanguage, "en")
        compare(splash.showLanguageSelection, false)
        splash.tap()
        mouseClick(splash, 100, 100)
        compare(splash.showLanguageSelection, false)
        tryCompare(splash, "showWhatsNew", true, 10000)
        compare(splash.showLanguageSelection, false)
    }

    // Both title lines draw white: in a face with real strokes (a hairline face draws no
    // pixel white at 20 px and reads as dim grey on the black splash), and white where the
    // strokes are, in every language.
    function test_titleLinesDrawWhite() {
        const splash = makeSplash(true)
        tryCompare(splash, "isTextVisible", true, 10000)
        tryCompare(Helpers.findByName(splash, "titleBlock"), "opacity", 1, 10000)
        for (const name of ["welcomeText", "appNameText"]) {
            const line = Helpers.findByName(splash, name)
            compare(line.color, Qt.color("white"), name)
            const style = LaunchTestSupport.drawnStyle(line.font)
            verify(!/extra ?light|ultra ?light|thin|hairline/i.test(style), name + " is drawn in the " + style + " face")
        }
        for (const language of ["en", "ru", "zh"]) {
            TestSupport.setLanguage(language)
            Helpers.waitForLayout(testCase)
            const image = grabImage(splash)
            for (const name of ["welcomeText", "appNameText"]) {
                const line = Helpers.findByName(splash, name)
                const box = line.mapToItem(splash, 0, 0, line.width, line.height)
                let brightest = 0
                for (let y = Math.floor(box.y); y < box.y + box.height; ++y) {
                    for (let x = Math.floor(box.x); x < box.x + box.width; ++x) {
                        const c = image.pixel(x, y)
                        brightest = Math.max(brightest, Math.min(c.r, c.g, c.b) * 255)
                    }
                }
                verify(brightest >= 250, language + ": " + name + " is at most " + brightest.toFixed(0) + " of 255")
            }
        }
    }

    // The home screen is built, hidden, while What's New shows, so it is ready when the gap
    // after "Got it!" ends; closing What's New at once still finds it built when presented.
    function test_homeIsBuiltAhead_data() {
        return [
            { tag: "read, then closed", readFirst: true },
            { tag: "closed at once", readFirst: false },
        ]
    }

    function test_homeIsBuiltAhead(data) {
        const splash = makeSplash(true)
        const homeCover = cover(splash, "homeCover")
        compare(homeCover.screen, null, "nothing built before What's New")
        mouseClick(splash, 200, 700)
        const languageCover = cover(splash, "languageCover")
        tryCompare(languageCover, "opacity", 1, 10000)
        compare(homeCover.screen, null, "nothing built while the language is chosen")
        languageCover.screen.choose("en")
        tryCompare(splash, "showWhatsNew", true, 10000)
        const whatsNewCover = cover(splash, "whatsNewCover")
        const whatsNew = whatsNewCover.screen

        if (data.readFirst) {
            tryVerify(() => homeCover.screen !== null, 10000, "home built while What's New shows")
            const home = homeCover.screen
            // Drawn ahead for a few frames at no visible opacity, then hidden and out of the
            // way: no frame, no pointer, no shortcut, no keyboard.
            verify(!home.takesShortcuts, "no shortcuts while it is drawn ahead")
            tryCompare(homeCover, "drawnAheadFrames", 4, 10000)
            verify(!home.takesShortcuts, "no shortcuts while it waits hidden")
            compare(homeCover.visible, false)
            compare(homeCover.enabled, false)
            compare(home.visible, false)
            tryCompare(whatsNewCover, "opacity", 1, 10000)
            const gotIt = Helpers.findByName(whatsNew, "gotItButton")
            verify(gotIt.activeFocus, "What's New keeps the keyboard")
            keySequence(StandardKey.New)
            compare(home.isAddingNote, false)

            let builtWhenPresented = null
            splash.isActiveChanged.connect(() => { builtWhenPresented = homeCover.screen })
            Helpers.waitForLayout(testCase)
            mouseClick(gotIt)
            compare(homeCover.screen, home, "kept through the gap")
            tryCompare(splash, "isActive", true, 10000)
            compare(builtWhenPresented, home, "presented as built, not built again")
            tryCompare(home, "visible", true, 10000)
        } else {
            whatsNew.dismiss()
            tryCompare(splash, "isActive", true, 10000)
            verify(homeCover.screen !== null, "built by the time it is presented")
            tryCompare(homeCover.screen, "visible", true, 10000)
        }
        tryCompare(homeCover, "opacity", 1, 10000)
        compare(homeCover.enabled, true)
    }

    function test_firstLaunchFlag_data() {
        return [
            { tag: "still set: cleared a second later", stored: true, after: false },
            // Nothing is scheduled: a value written meanwhile stays.
            { tag: "already cleared: nothing scheduled", stored: false, after: true },
        ]
    }

    // The home screen comes up with the flag still set (here: set again while What's New
    // shows) or already cleared (a later launch).
    function test_firstLaunchFlag(data) {
        const splash = makeSplash(data.stored)
        let shownAt = testCase.appearedAt
        if (data.stored) {
            splash.isActiveChanged.connect(() => { shownAt = Date.now() })
            splash.tap()
            cover(splash, "languageCover").screen.choose("en")
            tryCompare(splash, "showWhatsNew", true, 10000)
            TestSupport.storeBool("isFirstLaunch", true)
            cover(splash, "whatsNewCover").screen.dismiss()
            tryCompare(splash, "isActive", true, 10000)
        }
        let clearedAt = 0
        const onFlag = () => {
            if (TestSupport.storedBool("isFirstLaunch") === false)
                clearedAt = Date.now()
        }
        AppSettings.isFirstLaunchChanged.connect(onFlag)
        const home = cover(splash, "homeCover").screen
        // Written right after the screen is up, well within its second.
        TestSupport.storeBool("isFirstLaunch", true)
        // Opening a sheet within the second does not stop the write.
        home.isAddingNote = true
        Helpers.passTime(testCase, 1200)
        AppSettings.isFirstLaunchChanged.disconnect(onFlag)
        compare(TestSupport.storedBool("isFirstLaunch"), data.after)
        if (!data.after)
            verify(clearedAt - shownAt >= 950, "cleared a second later, not at once")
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
        Helpers.passTime(testCase, 3200)
        compare(splash.particles.count, 0)
        compare(splash.isTextVisible, false)
        compare(Helpers.findByName(splash, "titleBlock").visible, false)
        compare(splash.showWhatsNew, false)
    }
}
