pragma Singleton
import QtQuick
import Plovi

// The system look in one place: palette (light and dark, normal and increased contrast),
// text styles, standard padding, default spacing, default animation, named easing curves,
// shadow colour and whether the renderer can draw effects. The palette follows the system
// colour scheme unless `forcedScheme` picks one (screenshots use it). The text styles scale
// together with the desktop's font size and the stored text size (AppSettings.textScale).
QtObject {
    id: theme

    // "light" or "dark" to force one (screenshots); empty draws in the scheme the settings
    // give (the one chosen, or the desktop's), else the platform palette's.
    property string forcedScheme: ""
    readonly property bool dark: forcedScheme !== "" ? forcedScheme === "dark"
                                 : AppSettings.scheme !== "" ? AppSettings.scheme === "dark"
                                 : systemPalette.window.hslLightness < 0.5
    readonly property SystemPalette systemPalette: SystemPalette {}

    // Standard colours.
    readonly property color blue: dark ? "#0A84FF" : "#007AFF"
    readonly property color green: dark ? "#30D158" : "#34C759"
    readonly property color orange: dark ? "#FF9F0A" : "#FF9500"
    readonly property color gray: "#8E8E93"
    readonly property color red: dark ? "#FF453A" : "#FF3B30"
    readonly property color white: "#FFFFFF"
    readonly property color black: "#000000"

    // System colours.
    readonly property color systemBackground: dark ? "#000000" : "#FFFFFF"
    readonly property color secondarySystemBackground: dark ? "#1C1C1E" : "#F2F2F7"
    readonly property color systemGray5: dark ? "#2C2C2E" : "#E5E5EA"
    readonly property color systemGray6: dark ? "#1C1C1E" : "#F2F2F7"
    readonly property color label: dark ? "#FFFFFF" : "#000000"
    // Secondary and placeholder text read at 4.5:1 on every surface below (7:1 with
    // increased contrast): the system's grays at a higher opacity than the usual 0.6 and 0.3.
    readonly property color secondaryLabel: dark ? Qt.rgba(235 / 255, 235 / 255, 245 / 255, increaseContrast ? 0.8 : 0.6)
                                                 : Qt.rgba(60 / 255, 60 / 255, 67 / 255, increaseContrast ? 0.93 : 0.75)
    readonly property color placeholderText: dark ? Qt.rgba(235 / 255, 235 / 255, 245 / 255, increaseContrast ? 0.8 : 0.6)
                                                  : Qt.rgba(60 / 255, 60 / 255, 67 / 255, increaseContrast ? 0.93 : 0.75)
    readonly property color separator: dark ? Qt.rgba(84 / 255, 84 / 255, 88 / 255, increaseContrast ? 1 : 0.6)
                                            : Qt.rgba(60 / 255, 60 / 255, 67 / 255, increaseContrast ? 0.6 : 0.29)
    // Sheets are raised above the screen behind them; in dark they are lighter than it.
    readonly property color elevatedBackground: dark ? "#1C1C1E" : "#FFFFFF"
    // Grouped forms (in sheets): page behind the sections, and the sections themselves.
    readonly property color groupedBackground: dark ? "#1C1C1E" : "#F2F2F7"
    readonly property color groupedCell: dark ? "#2C2C2E" : "#FFFFFF"
    readonly property color sheetDim: Qt.rgba(0, 0, 0, dark ? 0.5 : 0.3)

    // The opaque surfaces text is drawn on. A colour made readable for text (readableText())
    // reads on each of them, and on a plate of itself at opacity 0.2 over each.
    readonly property var surfaces: [systemBackground, secondarySystemBackground, systemGray5, groupedBackground,
                                     groupedCell, elevatedBackground]

    // Increase contrast: the stored choice, else the desktop's high-contrast setting. Text
    // then reads at 7:1, secondary text and separators come closer to the label colour and
    // focus rings and borders are a little thicker.
    readonly property bool increaseContrast: AppSettings.increaseContrast
    // The contrast text needs against its background: 4.5:1 (3:1 for large text, from
    // 18.66 px bold or 24 px regular), 7:1 and 4.5:1 with increased contrast.
    function minimumContrast(large) {
        return increaseContrast ? (large ? 4.5 : 7) : (large ? 3 : 4.5)
    }
    readonly property real focusRingWidth: increaseContrast ? 3.5 : 2.5
    readonly property real borderWidth: increaseContrast ? 2 : 1

    // Text styles, in pixels at 1x: the sizes of the system's styles at the normal text size,
    // scaled together by the desktop's font size and the stored choice. Sizes tied to text
    // (a symbol beside it, a row that holds it) are derived from these.
    readonly property real textScale: AppSettings.textScale
    function scaled(size) {
        return Math.round(size * textScale)
    }
    readonly property int largeTitle: scaled(34)
    readonly property int title: scaled(28)
    readonly property int title2: scaled(22)
    readonly property int headline: scaled(17)
    readonly property int body: scaled(17)
    readonly property int subheadline: scaled(15)
    readonly property int footnote: scaled(13)
    readonly property int caption: scaled(12)
    readonly property int iconSize: scaled(20)

    readonly property string fontFamily: "DejaVu Sans"
    readonly property string iconFontFamily: iconFont.name

    readonly property int padding: 16
    readonly property int spacing: 8

    readonly property int animationDuration: 350
    readonly property int animationEasing: Easing.InOutQuad

    // Named easing curves. `easeInOut` is the standard cubic ease-in-out (0.42, 0, 0.58, 1)
    // for Easing.BezierSpline: the launch screens' fades and the gathering of the dots.
    // `easeOut` starts fast and settles: a menu popping open.
    readonly property var easeInOut: [0.42, 0, 0.58, 1, 1, 1]
    readonly property int easeOut: Easing.OutQuad

    // Whether shader effects (glows, shadows, effect layers) can be drawn by a renderer of
    // graphics API `api`; pass the item's own `GraphicsInfo.api`, so the binding follows it.
    // Effects need a GPU-style renderer that draws: not Software (Qt Quick's QPainter
    // renderer, where an item with a shader effect layer draws nothing at all), not Null
    // (the scene graph's no-output backend, where an effect is work that never shows) and
    // not Unknown (the item is not in a window with a scene graph yet; the value changes
    // once it is, and the binding with it).
    function effectsAvailable(api) {
        return api !== GraphicsInfo.Software && api !== GraphicsInfo.Unknown && api !== GraphicsInfo.Null
    }

    readonly property color shadowColor: Qt.rgba(0, 0, 0, 0.33)

    // `c` with its opacity multiplied by `opacity`.
    function withOpacity(c, opacity) {
        return Qt.rgba(c.r, c.g, c.b, c.a * opacity)
    }

    // `c` drawn over the opaque `background`: the colour that shows.
    function over(c, background) {
        return Qt.rgba(c.r * c.a + background.r * (1 - c.a), c.g * c.a + background.g * (1 - c.a),
                       c.b * c.a + background.b * (1 - c.a), 1)
    }

    // The relative luminance of an opaque colour (WCAG 2).
    function luminance(c) {
        const channel = v => v <= 0.03928 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4)
        return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b)
    }

    // The WCAG contrast ratio of `foreground` (drawn over it, translucent or not) against the
    // opaque `background`, from 1 to 21.
    function contrastRatio(foreground, background) {
        const a = luminance(over(foreground, background))
        const b = luminance(background)
        return (Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05)
    }

    // The colour for text drawn in `c` on each of the opaque `backgrounds` (all light or all
    // dark): `c` where it reads there at minimumContrast(large), else `c` mixed just enough
    // toward black (on light backgrounds) or white (on dark ones).
    function readableOn(c, backgrounds, large) {
        const target = minimumContrast(large)
        const toward = luminance(backgrounds[0]) > 0.179 ? black : white
        const mix = t => Qt.rgba(c.r + (toward.r - c.r) * t, c.g + (toward.g - c.g) * t, c.b + (toward.b - c.b) * t, 1)
        const reads = colour => backgrounds.every(b => contrastRatio(colour, b) >= target)
        const solid = over(c, backgrounds[0])
        if (reads(solid))
            return c
        let low = 0
        let high = 1
        for (let i = 0; i < 12; ++i) {
            const t = (low + high) / 2
            if (reads(mix(t)))
                high = t
            else
                low = t
        }
        return mix(high)
    }

    // Text in the colour `c` (a tint such as blue, red or a category's colour) that reads on
    // every surface, also on a plate of `c` at opacity 0.2 over one (badges, chips).
    function readableText(c, large) {
        const backgrounds = []
        for (const s of surfaces) {
            backgrounds.push(s)
            backgrounds.push(over(withOpacity(c, 0.2), s))
        }
        return readableOn(c, backgrounds, large)
    }

    // Text colours of the tints, for buttons and messages written in them (on a surface, never
    // on a plate of their own colour).
    readonly property color blueText: readableOn(blue, surfaces, false)
    readonly property color redText: readableOn(red, surfaces, false)

    // A plate of `c` darkened until white text on it reads (the selected "All" chip's blue).
    function plateForWhiteText(c) {
        const target = minimumContrast(false)
        if (contrastRatio(white, c) >= target)
            return c
        let low = 0
        let high = 1
        const shade = t => Qt.rgba(c.r * (1 - t), c.g * (1 - t), c.b * (1 - t), 1)
        for (let i = 0; i < 12; ++i) {
            const t = (low + high) / 2
            if (contrastRatio(white, shade(t)) >= target)
                high = t
            else
                low = t
        }
        return shade(high)
    }

    // The text colour for a category's name drawn in its own colour (chips, badges): the
    // category's colour made readable; the colour itself stays as stored.
    function categoryTextColor(category) {
        return readableText(categoryColor(category), false)
    }

    // A category's colour: the built-in ones follow the light or dark palette.
    function categoryColor(category) {
        if (!category)
            return gray
        if (category.isCustom)
            return category.color
        switch (category.kind) {
        case 0: return blue
        case 1: return green
        case 2: return orange
        default: return gray
        }
    }

    // A category's display name, read again when the language changes.
    function categoryName(category) {
        AppSettings.selectedLanguage
        return category ? category.name : ""
    }

    readonly property FontLoader iconFont: FontLoader {
        source: "qrc:/Plovi/fonts/MaterialIcons-Regular.ttf"
    }
}
