#pragma once

#include <QColor>
#include <QMetaType>
#include <QString>

// An sRGB colour with opacity, components as fractions. Categories carry one; custom
// categories store it as colour text ("#rrggbb") through toHex()/fromHex().
struct Color
{
    Q_GADGET
    Q_PROPERTY(double red MEMBER red)
    Q_PROPERTY(double green MEMBER green)
    Q_PROPERTY(double blue MEMBER blue)
    Q_PROPERTY(double alpha MEMBER alpha)

public:
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;

    constexpr Color() = default;
    constexpr Color(double r, double g, double b, double a = 1.0) : red(r), green(g), blue(b), alpha(a) { }

    // The standard named colours of the built-in categories (the system palette's light values).
    static constexpr Color standardBlue() { return Color(0.0, 122 / 255.0, 1.0); }
    static constexpr Color standardGreen() { return Color(52 / 255.0, 199 / 255.0, 89 / 255.0); }
    static constexpr Color standardOrange() { return Color(1.0, 149 / 255.0, 0.0); }
    static constexpr Color standardGray() { return Color(142 / 255.0, 142 / 255.0, 147 / 255.0); }

    // "#" and six lowercase hex digits; each channel is truncated (not rounded) from
    // fraction * 255, after clamping to 0..1. Opacity is dropped.
    QString toHex() const;

    // Reads colour text leniently and never fails: non-alphanumerics are trimmed from both
    // ends, an optional 0x prefix and hex digits are scanned, and 3 (RGB), 6 (RRGGBB) and
    // 8 (AARRGGBB) characters are understood; any other length gives opaque black.
    static Color fromHex(const QString &text);

    QColor toQColor() const { return QColor::fromRgbF(float(red), float(green), float(blue), float(alpha)); }
    // Reads a QColor (clamped to 0..1). A channel that holds an 8-bit value, also after the
    // small drift of a trip through hue/saturation/value, becomes exactly that value / 255,
    // so a colour entered as hex digits or 0-255 numbers is written back as entered.
    static Color fromQColor(const QColor &c);

    friend bool operator==(const Color &a, const Color &b)
    {
        return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
    }
    friend bool operator!=(const Color &a, const Color &b) { return !(a == b); }
};

Q_DECLARE_METATYPE(Color)
