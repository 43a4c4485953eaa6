import QtQuick
import QtTest
import Plovi
import PloviTest
import PloviLaunchTest
import "../qmlshared/TestHelpers.js" as Helpers

// The first launch by keyboard alone: the splash's continue control has the keyboard and
// continues on Return or Space, the language screen and What's New give their buttons the
// keyboard with their rings shown, Tab moves between buttons, and home opens with the
// search field focused. Reached with the mouse, the same screens show no ring.
TestCase {
    id: testCase
    name: "KeyboardLaunch"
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
        // The keyboard, as at a start before any press.
        InputMode.keyboard = true
    }

    // A first launch whose splash is up, its continue control with the keyboard.
    function makeSplash() {
        TestSupport.resetDefaults(true)
        const splash = createTemporaryObject(splashComponent, testCase)
        tryCompare(splash, "hasAppeared", true, 10000)
        const control = Helpers.findByName(splash, "continueControl")
        tryVerify(() => control.activeFocus, 10000, "the continue control has the keyboard")
        return splash
    }

    function ringShows(item) {
        // Its own ring, or one drawn beside it (a chip's, the search field's).
        const rings = Helpers.findAll(item.parent, it => it.objectName === "focusRing"
                                      && (it.parent === item || it.parent === item.parent))
        return rings.some(ring => ring.visible)
    }

    function focused() { return testCase.Window.activeFocusItem }

    function test_wholeFirstLaunch_data() {
        return [ { tag: "Return", key: Qt.Key_Return }, { tag: "Space", key: Qt.Key_Space } ]
    }
    function test_wholeFirstLaunch(data) {
        const splash = makeSplash()
        keyClick(data.key)
        compare(splash.showLanguageSelection, true)

        const languageCover = Helpers.findByName(splash, "languageCover")
        tryVerify(() => languageCover.screen !== null && languageCover.visible, 10000)
        // The first language button has the keyboard, with its ring; Tab moves to the next one.
        tryVerify(() => languageCover.screen.Window.activeFocusItem
                        && languageCover.screen.Window.activeFocusItem.text === "English", 10000)
        tryVerify(() => ringShows(focused()), 10000, "English shows its ring")
        keyClick(Qt.Key_Tab)
        compare(languageCover.screen.Window.activeFocusItem.text, "Русский (Russian)")
        verify(languageCover.screen.Window.activeFocusItem.visualFocus, "the focus ring shows")
        if (data.tag === "Return") {
            tryCompare(languageCover, "opacity", 1, 10000)
            const path = TestSupport.screenshotDir + "/launch-language-keyboard.png"
            grabImage(testCase).save(path)
            verify(TestSupport.fileExists(path), path)
        }
        keyClick(data.key)
        compare(AppSettings.selectedLanguage, "ru")
        compare(splash.showLanguageSelection, false)

        tryCompare(splash, "showWhatsNew", true, 10000)
        const whatsNewCover = Helpers.findByName(splash, "whatsNewCover")
        tryVerify(() => whatsNewCover.visible, 10000)
        const gotIt = Helpers.findByName(whatsNewCover.screen, "gotItButton")
        tryVerify(() => gotIt.activeFocus, 10000, "Got it! has the keyboard")
        tryVerify(() => ringShows(gotIt), 10000, "Got it! shows its ring")
        keyClick(data.key)
        compare(splash.showWhatsNew, false)
        tryCompare(splash, "isActive", true, 10000)
        // Home opens with the search field focused, ring shown.
        tryVerify(() => focused() !== null && focused().objectName === "searchField", 10000,
                  "the search field has the keyboard")
        tryVerify(() => ringShows(focused()), 10000, "the search field shows its ring once home is in")
    }

    // Tapped with the mouse, the launch screens still give their control the keyboard (typing
    // works at once), but show no ring until a key is pressed.
    function test_mouseLaunchShowsNoRing() {
        const splash = makeSplash()
        mouseClick(splash)
        const languageCover = Helpers.findByName(splash, "languageCover")
        tryVerify(() => focused() !== null && focused().text === "English", 10000)
        tryCompare(languageCover, "opacity", 1, 10000)
        verify(!ringShows(focused()))
        keyClick(Qt.Key_Tab)
        compare(focused().text, "Русский (Russian)")
        verify(ringShows(focused()), "a key brings the ring")
        const russian = focused()
        waitForItemPolished(russian)
        mouseClick(russian)
        tryCompare(splash, "showWhatsNew", true, 10000)
        const gotIt = Helpers.findByName(Helpers.findByName(splash, "whatsNewCover").screen, "gotItButton")
        tryVerify(() => gotIt.activeFocus, 10000, "Got it! has the keyboard")
        tryCompare(Helpers.findByName(splash, "whatsNewCover"), "opacity", 1, 10000)
        verify(!ringShows(gotIt))
        mouseClick(gotIt)
        tryCompare(splash, "isActive", true, 10000)
        tryVerify(() => focused() !== null && focused().objectName === "searchField", 10000)
        tryCompare(Helpers.findByName(splash, "homeCover"), "opacity", 1, 10000)
        verify(!ringShows(focused()))
    }

    // Every later launch opens home with the search field focused.
    function test_laterLaunchFocusesTheSearchField() {
        TestSupport.resetDefaults(false)
        const flow = createTemporaryObject(splashComponent, testCase)
        tryCompare(flow, "isActive", true, 10000)
        tryVerify(() => focused() !== null && focused().objectName === "searchField", 10000,
                  "the search field has the keyboard")
        tryVerify(() => ringShows(focused()), 10000, "the search field shows its ring once home is in")
    }

    // A screen reader is offered a control that continues, as a tap does, and the texts.
    function test_splashIsExposed() {
        const splash = makeSplash()
        const control = Helpers.findByName(splash, "continueControl")
        verify(control.visible)
        compare(control.Accessible.name, "Continue")
        // A button Tab reaches, with the keyboard from the start.
        verify(control.activeFocusOnTab)
        verify(control.activeFocus)
        tryCompare(splash, "isTextVisible", true, 10000)
        compare(Helpers.findByName(splash, "welcomeText").Accessible.name, "Welcome to Plovi.Notes")
        compare(Helpers.findByName(splash, "appNameText").Accessible.name, "Plovi.Notes")
        splash.tap()
        verify(!control.visible, "gone once the language screen is up")
        // Once the language screen covers it whole, the splash's texts leave the tree.
        tryCompare(Helpers.findByName(splash, "languageCover"), "opacity", 1, 10000)
        tryCompare(Helpers.findByName(splash, "titleBlock"), "visible", false, 10000)
    }
}
