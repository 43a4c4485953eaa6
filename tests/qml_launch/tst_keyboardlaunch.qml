import QtQuick
import QtTest
import Plovi
import PloviTest
import PloviLaunchTest
import "../qmlshared/TestHelpers.js" as Helpers

// The first launch by keyboard alone: the splash continues on Return or Space, the language
// screen and What's New give their buttons the keyboard, and Tab moves between buttons.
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
    }

    function makeSplash() {
        TestSupport.resetDefaults(true)
        const splash = createTemporaryObject(splashComponent, testCase)
        tryCompare(splash, "hasAppeared", true, 10000)
        splash.forceActiveFocus()
        return splash
    }

    function test_wholeFirstLaunch_data() {
        return [ { tag: "Return", key: Qt.Key_Return }, { tag: "Space", key: Qt.Key_Space } ]
    }
    function test_wholeFirstLaunch(data) {
        const splash = makeSplash()
        keyClick(data.key)
        compare(splash.showLanguageSelection, true)

        const languageCover = Helpers.findByName(splash, "languageCover")
        tryVerify(() => languageCover.screen !== null && languageCover.visible, 10000)
        // The first language button has the keyboard; Tab moves to the next one.
        tryVerify(() => languageCover.screen.Window.activeFocusItem
                        && languageCover.screen.Window.activeFocusItem.text === "English", 10000)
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
        keyClick(data.key)
        compare(splash.showWhatsNew, false)
        tryCompare(splash, "isActive", true, 10000)
    }

    // A screen reader is offered a control that continues, as a tap does, and the texts.
    function test_splashIsExposed() {
        const splash = makeSplash()
        const control = Helpers.findByName(splash, "continueControl")
        verify(control.visible)
        compare(control.Accessible.name, "Continue")
        compare(control.Accessible.role, Accessible.Button)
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
