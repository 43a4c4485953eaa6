pragma Singleton
import QtQuick
import Plovi

// The system look in one place: palette (light and dark), text sizes, standard padding,
// default spacing, default animation, named easing curves, shadow colour and whether the
// renderer can draw effects. The palette follows the system
// colour scheme unless `forcedScheme` picks one (screenshots use it).
QtObject {
    id: theme

    // "light" or "dark" to force one; empty follows the system (a dark window colour).
    property string forcedScheme: ""
    readonly property bool dark: forcedScheme !== "" ? forcedScheme === "dark"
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
    readonly property color secondaryLabel: dark ? Qt.rgba(235 / 255, 235 / 255, 245 / 255, 0.6)
                                                 : Qt.rgba(60 / 255, 60 / 255, 67 / 255, 0.6)
    readonly property color placeholderText: dark ? Qt.rgba(235 / 255, 235 / 255, 245 / 255, 0.3)
                                                  : Qt.rgba(60 / 255, 60 / 255, 67 / 255, 0.3)
    readonly property color separator: dark ? Qt.rgba(84 / 255, 84 / 255, 88 / 255, 0.6)
                                            : Qt.rgba(60 / 255, 60 / 255, 67 / 255, 0.29)
    // Sheets are raised above the screen behind them; in dark they are lighter than it.
    readonly property color elevatedBackground: dark ? "#1C1C1E" : "#FFFFFF"
    // Grouped forms (in sheets): page behind the sections, and the sections themselves.
    readonly property color groupedBackground: dark ? "#1C1C1E" : "#F2F2F7"
    readonly property color groupedCell: dark ? "#2C2C2E" : "#FFFFFF"
    readonly property color sheetDim: Qt.rgba(0, 0, 0, dark ? 0.5 : 0.3)

    // Text sizes (pixels at 1x).
    readonly property int largeTitle: 34
    readonly property int title: 28
    readonly property int title2: 22
    readonly property int headline: 17
    readonly property int body: 17
    readonly property int subheadline: 15
    readonly property int caption: 12
    readonly property int iconSize: 20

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
