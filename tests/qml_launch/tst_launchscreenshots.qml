import QtQuick
import QtTest
import Plovi
import PloviTest
import PloviLaunchTest
import "../qmlshared/TestHelpers.js" as Helpers

// Writes a PNG of every launch screen state into the build tree (screenshots/launch-*.png),
// to be looked at. The software renderer used headless draws no glows or shadows.
TestCase {
    id: testCase
    name: "LaunchScreenshots"
    width: 390
    height: 844
    visible: true
    when: windowShown

    Component { id: splashComponent; LaunchFlow { width: 390; height: 844 } }
    Component { id: languageComponent; LanguageSelectionView { width: 390; height: 844 } }
    Component { id: whatsNewComponent; WhatsNewView { width: 390; height: 844 } }

    readonly property string notes: "## Plovi.Notes 1.0\n\n- Notes with titles, bodies and categories\n- Search by title and text\n- Custom categories with an icon and a colour\n\nThanks for trying it!"

    function save(item, name) {
        Helpers.waitForLayout(testCase)
        const path = TestSupport.screenshotDir + "/launch-" + name + ".png"
        grabImage(item).save(path)
    }

    // The launch's own piece of that name: a cover, or the splash's title block.
    function cover(splash, name) {
        for (let i = 0; i < splash.children.length; ++i) {
            const child = splash.children[i]
            if (child.objectName === name)
                return child
            if (child.objectName === "splash") {
                const inSplash = cover(child, name)
                if (inSplash)
                    return inSplash
            }
        }
        return null
    }

    // The splash's dots as drawn.
    function dots(splash) {
        const found = []
        const walk = it => {
            if (it.hasOwnProperty("dotOpacity") && it.hasOwnProperty("glowRadius"))
                found.push(it)
            for (let i = 0; i < it.children.length; ++i)
                walk(it.children[i])
        }
        walk(splash)
        return found
    }

    function cleanup() {
        Theme.forcedScheme = ""
        LaunchTestSupport.setAppVersion("1.0")
    }

    function test_splash_data() {
        return [ { tag: "en" }, { tag: "ru" }, { tag: "zh" } ]
    }

    function test_splash(data) {
        TestSupport.resetDefaults(true)
        TestSupport.setLanguage(data.tag)
        const splash = createTemporaryObject(splashComponent, testCase)
        tryCompare(splash, "hasAppeared", true, 10000)
        const drawn = dots(splash)
        compare(drawn.length, 200)
        if (data.tag === "en") {
            save(splash, "splash-0s")
            // Halfway through the gathering (+2.0 s): the dots have faded to half.
            tryVerify(() => drawn[0].opacity <= 0.5, 10000, "the gathering is half done")
            save(splash, "splash-2s")
        }
        // The end of the timeline (+4.0 s): the dots gone, the title fully faded in.
        tryCompare(splash, "isTextVisible", true, 10000)
        tryCompare(cover(splash, "titleBlock"), "opacity", 1, 10000)
        tryVerify(() => drawn.every(d => d.opacity === 0), 10000, "the dots have faded out")
        save(splash, "splash-4s-" + data.tag)
    }

    // The whole first launch, in Russian, ending on the home screen inside its cover.
    function test_firstLaunchEndsAtHome() {
        TestSupport.resetDefaults(true)
        LaunchTestSupport.serveReleases(JSON.stringify([{ tag_name: "1.0", body: testCase.notes }]), 200)
        const splash = createTemporaryObject(splashComponent, testCase)
        tryCompare(splash, "hasAppeared", true, 10000)
        mouseClick(splash, 195, 700)
        const languageCover = cover(splash, "languageCover")
        tryCompare(languageCover, "opacity", 1, 10000)
        languageCover.screen.choose("ru")
        tryCompare(splash, "showWhatsNew", true, 10000)
        const whatsNew = cover(splash, "whatsNewCover")
        tryCompare(whatsNew, "opacity", 1, 10000)
        tryCompare(languageCover, "visible", false, 10000)
        tryVerify(() => whatsNew.screen.releaseNotes === testCase.notes, 10000)
        save(splash, "sequence-whatsnew-ru")
        whatsNew.screen.dismiss()
        tryCompare(splash, "isActive", true, 10000)
        tryCompare(cover(splash, "homeCover"), "opacity", 1, 10000)
        tryCompare(whatsNew, "visible", false, 10000)
        save(splash, "sequence-home-ru")
    }

    function test_languageSelection() {
        TestSupport.resetDefaults(true)
        save(createTemporaryObject(languageComponent, testCase), "language")
    }

    // The language screen at the largest text size: the title shrinks to fit, labels wrap.
    function test_languageSelectionLargeText() {
        TestSupport.resetDefaults(true)
        AppSettings.textSize = "250"
        save(createTemporaryObject(languageComponent, testCase), "language-text250")
        AppSettings.textSize = "default"
    }

    function test_whatsNew_data() {
        return [
            { tag: "loading", server: "silent" },
            { tag: "notes-en", language: "en", body: JSON.stringify([{ tag_name: "1.0", body: testCase.notes }]) },
            { tag: "notes-ru", language: "ru", body: JSON.stringify([{ tag_name: "1.0", body: testCase.notes }]) },
            { tag: "notes-zh", language: "zh", body: JSON.stringify([{ tag_name: "1.0", body: testCase.notes }]) },
            { tag: "notes-dark", dark: true, body: JSON.stringify([{ tag_name: "1.0", body: testCase.notes }]) },
            { tag: "failed-fetch", server: "closed" },
            { tag: "no-release", body: "[]" },
            { tag: "no-version", body: "[]", version: "" },
            { tag: "notes-ru-text200", language: "ru", textSize: "200", body: JSON.stringify([{ tag_name: "1.0", body: testCase.notes }]) },
            { tag: "notes-dark-text150", dark: true, textSize: "150", body: JSON.stringify([{ tag_name: "1.0", body: testCase.notes }]) },
        ]
    }

    function test_whatsNew(data) {
        TestSupport.resetDefaults(false)
        TestSupport.setLanguage(data.language || "en")
        LaunchTestSupport.setAppVersion(data.version !== undefined ? data.version : "1.0")
        if (data.server === "silent")
            LaunchTestSupport.useSilentServer()
        else if (data.server === "closed")
            LaunchTestSupport.useClosedPort()
        else
            LaunchTestSupport.serveReleases(data.body, 200)
        if (data.dark)
            Theme.forcedScheme = "dark"
        if (data.textSize)
            AppSettings.textSize = data.textSize
        const view = createTemporaryObject(whatsNewComponent, testCase)
        if (data.server !== "silent")
            tryVerify(() => view.releaseNotes !== "Loading release notes...", 10000)
        save(view, "whatsnew-" + data.tag)
    }
}
