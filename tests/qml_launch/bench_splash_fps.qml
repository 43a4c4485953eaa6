import QtQuick
import QtTest
import Plovi
import PloviTest

// Frame rate of the 200-dot gathering, run on demand (never by the test command), on a real
// window with OpenGL:
//   xvfb-run -s "-screen 0 1280x1024x24" env QT_QPA_PLATFORM=xcb \
//       build/.../tests/tst_qml_launch -input tests/qml_launch/bench_splash_fps.qml
// Prints the frames per second while the dots move (+1.0 s to +3.0 s) and the longest frame.
TestCase {
    id: testCase
    name: "SplashFrameRate"
    width: 390
    height: 844
    visible: true
    when: windowShown

    Component {
        id: splashComponent
        LaunchFlow { width: 390; height: 844 }
    }

    function test_gathering() {
        TestSupport.resetDefaults(true)
        const frames = []
        const onFrame = () => frames.push(Date.now())
        const window = testCase.Window.window
        window.frameSwapped.connect(onFrame)
        const splash = createTemporaryObject(splashComponent, testCase)
        // The timeline starts at the splash's first frame; note that moment exactly.
        let start = 0
        splash.hasAppearedChanged.connect(() => { start = Date.now() })
        tryCompare(splash, "hasAppeared", true, 5000)
        wait(4200 - (Date.now() - start))
        window.frameSwapped.disconnect(onFrame)

        console.log("renderer: " + GraphicsInfo.api + " (" + (Theme.effectsAvailable(splash.GraphicsInfo.api) ? "effects on" : "software") + ")")
        // The dots move from +1.0 s to +3.0 s; the title alone fades from +3.0 s to +4.0 s.
        report("gathering (200 dots)", frames.filter(t => t - start >= 1050 && t - start <= 2950), 1.9)
        report("title fade (for comparison)", frames.filter(t => t - start >= 3050 && t - start <= 3950), 0.9)
    }

    function report(label, times, seconds) {
        let longest = 0
        for (let i = 1; i < times.length; ++i)
            longest = Math.max(longest, times[i] - times[i - 1])
        console.log(label + ": " + times.length + " frames in " + seconds + " s = "
                    + (times.length / seconds).toFixed(1) + " fps, longest frame " + longest + " ms")
        verify(times.length > 0)
    }
}
