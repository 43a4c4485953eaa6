import QtQuick
import QtTest
import Plovi
import PloviTest

TestCase {
    id: testCase
    name: "Theme"

    function cleanup() {
        Theme.forcedScheme = ""
        AppSettings.followDesktopContrast()
        AppSettings.textSize = "default"
        AppSettings.appearance = "system"
        TestSupport.setDesktopScheme(0)
        TestSupport.setDesktop(0, false)
    }

    // WCAG 2 contrast, worked out here on its own (not with Theme's helpers): colours are
    // drawn over one another from the first (opaque) layer up.
    function flatten(layers) {
        let c = { r: layers[0].r, g: layers[0].g, b: layers[0].b }
        for (let i = 1; i < layers.length; ++i) {
            const l = layers[i]
            c = { r: l.r * l.a + c.r * (1 - l.a), g: l.g * l.a + c.g * (1 - l.a), b: l.b * l.a + c.b * (1 - l.a) }
        }
        return c
    }
    function relativeLuminance(c) {
        const f = v => v <= 0.03928 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4)
        return 0.2126 * f(c.r) + 0.7152 * f(c.g) + 0.0722 * f(c.b)
    }
    function ratio(text, layers) {
        const background = flatten(layers)
        const a = relativeLuminance(flatten(layers.concat([text])))
        const b = relativeLuminance(background)
        return (Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05)
    }
    function alpha(c, a) { return Qt.rgba(c.r, c.g, c.b, c.a * a) }

    // Every text colour of the screens on the layers it is drawn over (bottom first), as the
    // screens draw them. `large`: 24 px regular or 18.66 px bold and up at the normal size.
    readonly property var textOnBackground: [
        // Home: the gradient's two ends over the window; cards over either end.
        { tag: "home title", text: t => t.label, on: t => [t.systemBackground, alpha(t.secondarySystemBackground, 0.8)], large: true },
        { tag: "home loading hint", text: t => t.secondaryLabel, on: t => [t.systemBackground, alpha(t.secondarySystemBackground, 0.8)] },
        { tag: "home loading hint, top", text: t => t.secondaryLabel, on: t => [t.systemBackground, alpha(t.systemBackground, 0.8)] },
        { tag: "search text", text: t => t.label, on: t => [t.systemGray6] },
        { tag: "search placeholder", text: t => t.placeholderText, on: t => [t.systemGray6] },
        { tag: "chip at rest", text: t => t.label, on: t => [t.systemBackground, alpha(t.secondarySystemBackground, 0.8), t.systemGray5] },
        { tag: "All chip selected", text: t => t.white, on: t => [t.systemBackground, t.plateForWhiteText(t.blue)] },
        { tag: "card title", text: t => t.label, on: t => [t.systemBackground, alpha(t.secondarySystemBackground, 0.8), alpha(t.secondarySystemBackground, 0.8)] },
        { tag: "card excerpt", text: t => t.secondaryLabel, on: t => [t.systemBackground, alpha(t.secondarySystemBackground, 0.8), alpha(t.secondarySystemBackground, 0.8)] },
        { tag: "card excerpt, top", text: t => t.secondaryLabel, on: t => [t.systemBackground, alpha(t.systemBackground, 0.8), alpha(t.secondarySystemBackground, 0.8)] },
        { tag: "storage notice", text: t => t.label, on: t => [t.systemBackground, alpha(t.secondarySystemBackground, 0.8), alpha(t.orange, t.dark ? 0.22 : 0.14)] },
        // The menu, at rest and under the pointer.
        { tag: "menu entry", text: t => t.label, on: t => [t.dark ? Qt.lighter("#2C2C2E", 1) : Qt.lighter("#F9F9F9", 1)] },
        { tag: "menu shortcut", text: t => t.secondaryLabel, on: t => [t.dark ? Qt.lighter("#2C2C2E", 1) : Qt.lighter("#F9F9F9", 1)] },
        { tag: "menu shortcut, hovered", text: t => t.secondaryLabel, on: t => [t.dark ? Qt.lighter("#2C2C2E", 1) : Qt.lighter("#F9F9F9", 1), t.systemGray5] },
        // Sheets: forms on the grouped background, fields on its cells, the detail screen and
        // questions on the raised background.
        { tag: "form header", text: t => t.secondaryLabel, on: t => [t.groupedBackground] },
        { tag: "form headline header", text: t => t.label, on: t => [t.groupedBackground] },
        { tag: "field text", text: t => t.label, on: t => [t.groupedCell] },
        { tag: "field placeholder", text: t => t.placeholderText, on: t => [t.groupedCell] },
        { tag: "bar button", text: t => t.blueText, on: t => [t.groupedBackground] },
        { tag: "bar button on raised", text: t => t.blueText, on: t => [t.elevatedBackground] },
        { tag: "bar button disabled", text: t => t.placeholderText, on: t => [t.groupedBackground] },
        { tag: "destructive button", text: t => t.redText, on: t => [t.elevatedBackground] },
        { tag: "destructive button on a row", text: t => t.redText, on: t => [t.systemBackground, alpha(t.secondarySystemBackground, 0.8)] },
        { tag: "restore button on a row", text: t => t.blueText, on: t => [t.systemBackground, alpha(t.secondarySystemBackground, 0.8)] },
        { tag: "detail title", text: t => t.label, on: t => [t.elevatedBackground], large: true },
        { tag: "detail body", text: t => t.secondaryLabel, on: t => [t.elevatedBackground] },
        { tag: "question text", text: t => t.label, on: t => [t.elevatedBackground] },
        { tag: "deleted row caption", text: t => t.secondaryLabel, on: t => [t.systemBackground, alpha(t.secondarySystemBackground, 0.8)] },
        { tag: "version error", text: t => t.redText, on: t => [t.groupedBackground] },
        { tag: "version date, pressed", text: t => t.secondaryLabel, on: t => [t.groupedBackground, t.systemGray5] },
        // The "Note deleted" notice: the same dark card in both schemes.
        { tag: "deleted notice", text: t => t.white, on: t => [t.dark ? Qt.lighter("#3A3A3C", 1) : Qt.lighter("#1C1C1E", 1)] },
        { tag: "deleted notice hint", text: t => t.readableOn(Qt.lighter("#C7C7CC", 1), [t.dark ? Qt.lighter("#3A3A3C", 1) : Qt.lighter("#1C1C1E", 1)], false),
          on: t => [t.dark ? Qt.lighter("#3A3A3C", 1) : Qt.lighter("#1C1C1E", 1)] },
        { tag: "deleted notice Undo", text: t => t.readableOn(Qt.lighter("#409CFF", 1), [t.dark ? Qt.lighter("#3A3A3C", 1) : Qt.lighter("#1C1C1E", 1)], false),
          on: t => [t.dark ? Qt.lighter("#3A3A3C", 1) : Qt.lighter("#1C1C1E", 1)] },
        // Launch: What's New's card over its backdrop over the splash (black) or home.
        { tag: "What's New title", text: t => t.label, on: t => [t.black, alpha(t.systemBackground, 0.9), alpha(t.systemBackground, 0.8)], large: true },
        { tag: "What's New notes", text: t => t.secondaryLabel, on: t => [t.black, alpha(t.systemBackground, 0.9), alpha(t.systemBackground, 0.8)] },
        { tag: "What's New notes over home", text: t => t.secondaryLabel, on: t => [t.systemBackground, alpha(t.systemBackground, 0.9), alpha(t.systemBackground, 0.8)] },
        { tag: "Got it", text: t => t.label, on: t => [t.black, alpha(t.systemBackground, 0.9), alpha(t.systemBackground, 0.8), alpha(t.gray, 0.5)] },
        { tag: "Got it over home", text: t => t.label, on: t => [t.systemBackground, alpha(t.systemBackground, 0.9), alpha(t.systemBackground, 0.8), alpha(t.gray, 0.5)] },
        { tag: "language button", text: t => t.white, on: t => [t.black, alpha(t.gray, 0.5)] },
        { tag: "splash", text: t => t.white, on: t => [t.black] },
    ]

    // Category colours: the built-in ones and custom ones of every kind of lightness, also
    // translucent; their names on their own plates (chips and badges) over the surfaces.
    readonly property var categoryColours: [
        { tag: "personal", colour: t => t.blue }, { tag: "work", colour: t => t.green },
        { tag: "ideas", colour: t => t.orange }, { tag: "other", colour: t => t.gray },
        { tag: "purple", colour: t => Qt.lighter("#AF52DE", 1) }, { tag: "yellow", colour: t => Qt.lighter("#FFCC00", 1) },
        { tag: "navy", colour: t => Qt.lighter("#1A237E", 1) }, { tag: "white", colour: t => Qt.lighter("#FFFFFF", 1) },
        { tag: "black", colour: t => Qt.lighter("#000000", 1) }, { tag: "translucent red", colour: t => Qt.rgba(1, 0, 0, 0.3) },
    ]
    readonly property var categorySurfaces: [
        { tag: "home chip", on: t => [t.systemBackground, alpha(t.secondarySystemBackground, 0.8)] },
        { tag: "card badge", on: t => [t.systemBackground, alpha(t.secondarySystemBackground, 0.8), alpha(t.secondarySystemBackground, 0.8)] },
        { tag: "chooser chip", on: t => [t.groupedBackground] },
        { tag: "detail badge", on: t => [t.elevatedBackground] },
    ]

    function test_contrast_data() {
        const rows = []
        for (const scheme of ["light", "dark"]) {
            for (const increased of [false, true]) {
                const mode = scheme + (increased ? ", increased" : "")
                for (const row of textOnBackground)
                    rows.push({ tag: mode + ": " + row.tag, scheme: scheme, increased: increased, text: row.text,
                                on: row.on, large: row.large === true })
                for (const c of categoryColours) {
                    for (const surface of categorySurfaces) {
                        rows.push({ tag: mode + ": " + c.tag + " on " + surface.tag, scheme: scheme, increased: increased,
                                    text: t => t.categoryTextColor({ isCustom: true, color: c.colour(t) }),
                                    on: t => surface.on(t).concat([alpha(c.colour(t), 0.2)]), large: false })
                    }
                }
            }
        }
        return rows
    }

    // Text reads at 4.5:1 (3:1 large), and at 7:1 (4.5:1 large) with increased contrast.
    function test_contrast(data) {
        Theme.forcedScheme = data.scheme
        AppSettings.increaseContrast = data.increased
        compare(Theme.increaseContrast, data.increased)
        const needed = data.increased ? (data.large ? 4.5 : 7) : (data.large ? 3 : 4.5)
        const measured = ratio(data.text(Theme), data.on(Theme))
        verify(measured >= needed - 0.005, data.tag + ": " + measured.toFixed(2) + ":1, needs " + needed + ":1")
    }

    // Increased contrast brings secondary text, placeholders and separators closer to the
    // label colour and thickens focus rings and borders.
    function test_increasedContrastRaises_data() {
        return [ { tag: "light", scheme: "light" }, { tag: "dark", scheme: "dark" } ]
    }
    function test_increasedContrastRaises(data) {
        Theme.forcedScheme = data.scheme
        const before = { secondary: ratio(Theme.secondaryLabel, [Theme.systemBackground]),
                         placeholder: ratio(Theme.placeholderText, [Theme.systemBackground]),
                         separator: ratio(Theme.separator, [Theme.systemBackground]),
                         ring: Theme.focusRingWidth, border: Theme.borderWidth }
        AppSettings.increaseContrast = true
        verify(ratio(Theme.secondaryLabel, [Theme.systemBackground]) > before.secondary)
        verify(ratio(Theme.placeholderText, [Theme.systemBackground]) > before.placeholder)
        verify(ratio(Theme.separator, [Theme.systemBackground]) > before.separator)
        verify(Theme.focusRingWidth > before.ring)
        verify(Theme.borderWidth > before.border)
        // With no stored choice the desktop's high-contrast setting decides.
        AppSettings.followDesktopContrast()
        compare(Theme.increaseContrast, false)
        TestSupport.setDesktop(0, true)
        compare(Theme.increaseContrast, true)
        compare(ratio(Theme.secondaryLabel, [Theme.systemBackground]) > before.secondary, true)
    }

    Component {
        id: cardComponent
        NoteCardView {
            width: 390
        }
    }

    // The text styles scale together with the desktop's font (against the usual 10 pt) and
    // the stored text size; a card's title and its height follow.
    // Light and Dark override the desktop; System follows its colour-scheme setting while
    // the app runs, and the platform palette when it says nothing.
    function test_appearance_data() {
        return [
            { tag: "system, desktop dark", appearance: "system", desktop: 1, dark: true },
            { tag: "system, desktop light", appearance: "system", desktop: 2, dark: false },
            { tag: "light over a dark desktop", appearance: "light", desktop: 1, dark: false },
            { tag: "dark over a light desktop", appearance: "dark", desktop: 2, dark: true },
        ]
    }

    function test_appearance(data) {
        Theme.forcedScheme = ""
        AppSettings.appearance = data.appearance
        TestSupport.setDesktopScheme(data.desktop)
        compare(AppSettings.appearance, data.appearance)
        tryCompare(Theme, "dark", data.dark)
        compare(Theme.systemBackground, data.dark ? "#000000" : "#ffffff")
        // The desktop switching while the app runs moves System only.
        TestSupport.setDesktopScheme(data.desktop === 1 ? 2 : 1)
        tryCompare(Theme, "dark", data.appearance === "system" ? !data.dark : data.dark)
        TestSupport.setDesktopScheme(0)
    }

    function test_textSize_data() {
        return [
            { tag: "normal", points: 0, size: "default", scale: 1 },
            { tag: "desktop 10 pt", points: 10, size: "default", scale: 1 },
            { tag: "desktop 15 pt, default follows it", points: 15, size: "default", scale: 1.5 },
            { tag: "stored 130", points: 0, size: "130", scale: 1.3 },
            { tag: "stored 200 on a 12 pt desktop", points: 12, size: "200", scale: 2.4 },
            { tag: "stored 80", points: 0, size: "80", scale: 0.8 },
            { tag: "not a text size: default", points: 0, size: "enormous", scale: 1 },
        ]
    }
    function test_textSize(data) {
        TestSupport.resetDefaults(false)
        AppData.noteStore.addNote("Team meeting", "Agenda and numbers", Categories.work)
        const note = AppData.noteStore.notes[0]
        const normal = createTemporaryObject(cardComponent, testCase, { note: note })
        verify(normal)
        const normalHeight = normal.implicitHeight
        normal.destroy()

        TestSupport.setDesktop(data.points, false)
        if (data.size === "enormous")
            ignoreWarning(new RegExp("is not a text size"))
        AppSettings.textSize = data.size
        compare(Theme.textScale, data.scale)
        const styles = { largeTitle: 34, title: 28, title2: 22, headline: 17, body: 17, subheadline: 15, footnote: 13,
                         caption: 12, iconSize: 20 }
        for (const name in styles)
            compare(Theme[name], Math.round(styles[name] * data.scale), name)

        const card = createTemporaryObject(cardComponent, testCase, { note: note })
        const title = findText(card, "Team meeting")
        verify(title)
        compare(title.font.pixelSize, Math.round(17 * data.scale))
        if (data.scale > 1)
            verify(card.implicitHeight > normalHeight, "the card grows with its text")
        else if (data.scale === 1)
            compare(card.implicitHeight, normalHeight)
    }

    function findText(item, text) {
        if (item.text === text && item.hasOwnProperty("font") && item.hasOwnProperty("wrapMode"))
            return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = findText(item.children[i], text)
            if (found)
                return found
        }
        if (item.contentItem && item.contentItem !== item) {
            const found = findText(item.contentItem, text)
            if (found)
                return found
        }
        return null
    }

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
