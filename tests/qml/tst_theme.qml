import QtQuick
import QtTest
import Plovi
import PloviTest

TestCase {
    name: "Theme"

    function cleanup() { Theme.forcedScheme = "" }

    function test_scheme_data() {
        return [
            { tag: "light", scheme: "light", blue: "#007aff", background: "#ffffff", gray5: "#e5e5ea" },
            { tag: "dark", scheme: "dark", blue: "#0a84ff", background: "#000000", gray5: "#2c2c2e" },
        ]
    }

    function test_scheme(data) {
        Theme.forcedScheme = data.scheme
        compare(String(Theme.blue), data.blue)
        compare(String(Theme.systemBackground), data.background)
        compare(String(Theme.systemGray5), data.gray5)
    }

    // Effects only where a renderer draws them; an item not yet in a window gets none until
    // it is.
    function test_effectsAvailable_data() {
        return [
            { tag: "OpenGL", api: GraphicsInfo.OpenGL, available: true },
            { tag: "Vulkan", api: GraphicsInfo.Vulkan, available: true },
            { tag: "software renderer", api: GraphicsInfo.Software, available: false },
            { tag: "no-output backend", api: GraphicsInfo.Null, available: false },
            { tag: "not in a window yet", api: GraphicsInfo.Unknown, available: false },
        ]
    }

    function test_effectsAvailable(data) {
        compare(Theme.effectsAvailable(data.api), data.available)
    }

    function test_iconFontLoads() {
        tryCompare(Theme.iconFont, "status", FontLoader.Ready, 10000)
        verify(Theme.iconFontFamily.length > 0)
    }

    function test_defaultsPointAtTemporaryFile() {
        TestSupport.resetDefaults(true)
        compare(TestSupport.storedBool("isFirstLaunch"), true)
        compare(qsTrId("save"), "Save")
        TestSupport.setLanguage("ru")
        compare(qsTrId("save"), "Сохранить")
        TestSupport.setLanguage("en")
    }
}
