import QtQuick
import QtTest
import Plovi
import PloviTest
import PloviLaunchTest
import "../qmlshared/TestHelpers.js" as Helpers

// Wall-clock length of the launch animations and of the gap before the home screen, run on
// demand (never by the test command), on a real window with OpenGL. Compare Qt's default
// render loop with the one the app picks on a display without vsync:
//   xvfb-run -s "-screen 0 1280x1024x24" env QT_QPA_PLATFORM=xcb \
//       build/.../tests/tst_qml_launch -input tests/qml_launch/bench_launch_pace.qml
//   xvfb-run ... env QT_QPA_PLATFORM=xcb QSG_RENDER_LOOP=basic build/.../tests/tst_qml_launch ...
// Prints each measured length next to its nominal one.
TestCase {
    id: testCase
    name: "LaunchPace"
    width: 390
    height: 844
    visible: true
    when: windowShown

    Component {
        id: splashComponent
        LaunchFlow { width: 390; height: 844 }
    }

    function firstDot(item) {
        if (item.hasOwnProperty("dotOpacity"))
            return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = firstDot(item.children[i])
            if (found)
                return found
        }
        return null
    }

    // Notes when `item`'s opacity first leaves `from` and when it reaches `to`.
    function watchFade(item, from, to) {
        const span = { start: 0, end: 0 }
        item.opacityChanged.connect(() => {
            if (span.start === 0 && item.opacity !== from)
                span.start = Date.now()
            if (span.end === 0 && item.opacity === to)
                span.end = Date.now()
        })
        return span
    }

    function report(label, ms, nominal) {
        console.log(label + ": " + ms + " ms (nominal " + nominal + " ms, " + (ms / nominal).toFixed(2) + "x)")
    }

    function test_pace() {
        TestSupport.resetDefaults(true)
        LaunchTestSupport.setAppVersion("1.0")
        LaunchTestSupport.serveReleases('[{"tag_name":"1.0","body":"Notes of 1.0"}]', 200)
        const window = testCase.Window.window
        const splash = createTemporaryObject(splashComponent, testCase)
        tryCompare(splash, "hasAppeared", true, 10000)
        const dot = firstDot(splash)
        const gathering = watchFade(dot, 1, 0)
        const title = watchFade(Helpers.findByName(splash, "titleBlock"), 0, 1)
        tryVerify(() => title.end > 0, 20000)

        const languageCover = Helpers.findByName(splash, "languageCover")
        const languageFade = watchFade(languageCover, 0, 1)
        mouseClick(splash, 195, 700)
        tryVerify(() => languageFade.end > 0, 20000)
        languageCover.screen.choose("en")
        const whatsNewCover = Helpers.findByName(splash, "whatsNewCover")
        tryCompare(whatsNewCover, "opacity", 1, 20000)
        const homeCover = Helpers.findByName(splash, "homeCover")
        // What a reader of the release notes gives the home screen to be built.
        wait(1500)

        // From the press to the first frame that shows the home screen.
        let homeShownAt = 0
        const onFrame = () => {
            if (homeShownAt === 0 && homeCover.opacity > 0)
                homeShownAt = Date.now()
        }
        window.frameSwapped.connect(onFrame)
        let presentedAt = 0
        splash.isActiveChanged.connect(() => { presentedAt = Date.now() })
        const pressedAt = Date.now()
        whatsNewCover.screen.dismiss()
        tryVerify(() => homeShownAt > 0, 20000)
        window.frameSwapped.disconnect(onFrame)

        console.log("renderer: " + GraphicsInfo.api)
        report("gathering", gathering.end - gathering.start, 2000)
        report("title fade", title.end - title.start, 1000)
        report("language fade", languageFade.end - languageFade.start, 1000)
        report("home presented after Got it", presentedAt - pressedAt, 500)
        report("home after Got it (first frame)", homeShownAt - pressedAt, 500)
    }
}
