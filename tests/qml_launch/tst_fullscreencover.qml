import QtQuick
import QtTest
import Plovi
import PloviTest
import "../qmlshared/TestHelpers.js" as Helpers

// A full-screen cover fades as one picture: mid-fade every pixel is the shown screen and
// what lies under it, mixed by the cover's opacity. So the black language screen stays dark
// over the dark splash in light and dark appearance (the cover's own background, white in
// light appearance, never washes through), and the splash does not show through the
// half-transparent buttons more than anywhere else.
TestCase {
    id: testCase
    name: "FullScreenCover"
    width: 390
    height: 844
    visible: true
    when: windowShown

    // Stands in for the splash: black, with a white title, and a white band behind the
    // language buttons, where see-through would show most.
    Component {
        id: stageComponent
        Rectangle {
            property alias cover: cover
            width: 390
            height: 844
            color: "black"

            Rectangle {
                x: 0
                y: 360
                width: parent.width
                height: 140
                color: "white"
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                y: 300
                text: "Plovi.Notes"
                font.pixelSize: 50
                font.bold: true
                color: "white"
            }
            FullScreenCover {
                id: cover
                sourceComponent: LanguageSelectionView {}
            }
        }
    }

    // Brightness (0 to 255) of the pixels of `image` on a grid of `step` pixels.
    function brightness(image, step) {
        const values = []
        for (let y = 0; y < image.height; y += step) {
            for (let x = 0; x < image.width; x += step) {
                const c = image.pixel(x, y)
                values.push((c.r + c.g + c.b) / 3 * 255)
            }
        }
        return values
    }

    function mean(values) {
        return values.reduce((sum, v) => sum + v, 0) / values.length
    }

    function cleanup() {
        Theme.forcedScheme = ""
    }

    function test_fade_data() {
        return [
            { tag: "fade in, light", scheme: "light", fadeIn: true },
            { tag: "fade in, dark", scheme: "dark", fadeIn: true },
            { tag: "fade out, light", scheme: "light", fadeIn: false },
            { tag: "fade out, dark", scheme: "dark", fadeIn: false },
        ]
    }

    function test_fade(data) {
        Theme.forcedScheme = data.scheme
        const stage = createTemporaryObject(stageComponent, testCase)
        const cover = stage.cover
        Helpers.waitForLayout(testCase)
        const under = brightness(grabImage(stage), 6)

        // The language screen as it looks once shown.
        cover.fadeInDuration = 0
        cover.presented = true
        tryCompare(cover, "opacity", 1, 10000)
        Helpers.waitForLayout(testCase)
        const shown = brightness(grabImage(stage), 6)

        // A slow fade, caught as it passes the middle (the opacity is read with the grab).
        if (data.fadeIn) {
            cover.fadeOutDuration = 0
            cover.presented = false
            tryCompare(cover, "opacity", 0, 10000)
            cover.fadeInDuration = 4000
            cover.presented = true
            tryVerify(() => cover.opacity >= 0.4, 20000, "half faded in")
        } else {
            cover.fadeOutDuration = 4000
            cover.presented = false
            tryVerify(() => cover.opacity <= 0.6, 20000, "half faded out")
        }
        Helpers.waitForLayout(testCase)
        const alpha = cover.opacity
        verify(alpha > 0.2 && alpha < 0.8, "mid-fade: " + alpha)
        const mid = brightness(grabImage(stage), 6)

        // Never lighter than the screen or the splash: no grey wash.
        const bound = Math.max(mean(under), mean(shown))
        verify(mean(mid) <= bound + 2,
               "mean brightness mid-fade " + mean(mid).toFixed(1) + ", shown " + mean(shown).toFixed(1)
               + ", splash " + mean(under).toFixed(1))

        // Every pixel is the mix of the two pictures, but for the edges of glyphs, which a
        // layer may place a fraction of a pixel apart.
        let off = 0, worst = -1
        for (let i = 0; i < mid.length; ++i) {
            const expected = alpha * shown[i] + (1 - alpha) * under[i]
            if (Math.abs(mid[i] - expected) > 12) {
                ++off
                if (worst < 0)
                    worst = i
            }
        }
        verify(off <= mid.length * 0.02, off + " of " + mid.length + " pixels are not the mix, the first is "
               + mid[worst].toFixed(0) + ", the mix at opacity " + alpha.toFixed(2) + " is "
               + (alpha * shown[worst] + (1 - alpha) * under[worst]).toFixed(0))
    }

    // A screen built ahead and presented before the build has finished is complete the
    // moment it is presented, not a frame or more later.
    function test_presentedWhileBuildingAhead() {
        const stage = createTemporaryObject(stageComponent, testCase)
        const cover = stage.cover
        cover.preload = true
        compare(cover.visible, false)
        cover.presented = true
        verify(cover.screen !== null, "built at once")
        tryCompare(cover, "opacity", 1, 10000)
    }

    // A screen built ahead is drawn a few frames ahead, at no visible opacity and with no
    // input, then hidden again until presented.
    function test_drawsAheadUnseen() {
        const stage = createTemporaryObject(stageComponent, testCase)
        const cover = stage.cover
        const opacities = []
        cover.opacityChanged.connect(() => opacities.push(cover.opacity))
        cover.preload = true
        tryCompare(cover, "drawnAheadFrames", 4, 10000)
        verify(cover.screen !== null)
        verify(opacities.length > 0 && opacities.every(o => o > 0 && o <= 0.002 || o === 0),
               "opacities " + opacities)
        compare(cover.opacity, 0)
        compare(cover.visible, false)
        compare(cover.enabled, false)
    }
}
