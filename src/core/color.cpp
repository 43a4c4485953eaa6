#include "color.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

int64_t channelByte(double fraction)
{
    if (std::isnan(fraction))
        fraction = 0;
    fraction = std::clamp(fraction, 0.0, 1.0);
    return static_cast<int64_t>(fraction * 255.0); // truncates toward zero
}

// How far (in 16-bit steps) a QColor channel may sit from an 8-bit value and still be read
// as that value. A colour passed through hue, saturation and value and back, as the
// colour dialog keeps it, lands up to 6 steps away; 8-bit values are 257 steps apart.
constexpr int kEightBitTolerance = 16;

// A 16-bit QColor channel as a fraction. A channel at (or next to) an 8-bit value n is read
// as exactly n / 255.0, the fraction fromHex() gives, so that toHex()'s truncation writes n
// again and not n - 1; any other channel keeps its full 16-bit precision.
double channelFraction(quint16 value)
{
    const int nearest = (int(value) + 128) / 257;
    if (std::abs(int(value) - nearest * 257) <= kEightBitTolerance)
        return nearest / 255.0;
    return value / 65535.0;
}

bool isAlphanumeric(char32_t ucs4)
{
    return QChar::isLetterOrNumber(ucs4) || QChar::isMark(ucs4);
}

// Trims every non-alphanumeric code point from both ends; inner characters stay.
QStringView trimNonAlphanumeric(QStringView s)
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end) {
        char32_t c = s[begin].unicode();
        qsizetype len = 1;
        if (QChar::isHighSurrogate(c) && begin + 1 < end && s[begin + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(s[begin], s[begin + 1]);
            len = 2;
        }
        if (isAlphanumeric(c))
            break;
        begin += len;
    }
    while (end > begin) {
        char32_t c = s[end - 1].unicode();
        qsizetype len = 1;
        if (QChar::isLowSurrogate(c) && end - 2 >= begin && s[end - 2].isHighSurrogate()) {
            c = QChar::surrogateToUcs4(s[end - 2], s[end - 1]);
            len = 2;
        }
        if (isAlphanumeric(c))
            break;
        end -= len;
    }
    return s.mid(begin, end - begin);
}

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// Scans a hexadecimal integer the way a text scanner does: optional 0x/0X, then hex
// digits up to the first other character; 0 when no digit is read. Saturates on overflow.
uint64_t scanHex(QStringView s)
{
    qsizetype i = 0;
    if (s.size() >= 2 && s[0] == u'0' && (s[1] == u'x' || s[1] == u'X'))
        i = 2;
    uint64_t value = 0;
    for (; i < s.size(); ++i) {
        const int d = hexDigit(s[i]);
        if (d < 0)
            break;
        if (value > (UINT64_MAX >> 4))
            value = UINT64_MAX;
        else
            value = (value << 4) | uint64_t(d);
    }
    return value;
}

qsizetype graphemeCount(QStringView s)
{
    bool ascii = true;
    for (QChar c : s) {
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii)
        return s.size();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, s.toString());
    qsizetype count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

} // namespace

QString Color::toHex() const
{
    const int64_t rgb = (channelByte(red) << 16) | (channelByte(green) << 8) | channelByte(blue);
    return QStringLiteral("#%1").arg(rgb, 6, 16, QLatin1Char('0'));
}

Color Color::fromHex(const QString &text)
{
    const QStringView trimmed = trimNonAlphanumeric(text);
    const uint64_t v = scanHex(trimmed);
    uint64_t a = 255, r = 0, g = 0, b = 0;
    switch (graphemeCount(trimmed)) {
    case 3:
        r = (v >> 8) * 17;
        g = ((v >> 4) & 15) * 17;
        b = (v & 15) * 17;
        break;
    case 6:
        r = v >> 16;
        g = (v >> 8) & 255;
        b = v & 255;
        break;
    case 8:
        a = v >> 24;
        r = (v >> 16) & 255;
        g = (v >> 8) & 255;
        b = v & 255;
        break;
    default:
        break;
    }
    return Color(double(r) / 255.0, double(g) / 255.0, double(b) / 255.0, double(a) / 255.0);
}

Color Color::fromQColor(const QColor &c)
{
    const QRgba64 rgb = c.toRgb().rgba64();
    return Color(channelFraction(rgb.red()), channelFraction(rgb.green()), channelFraction(rgb.blue()),
                 channelFraction(rgb.alpha()));
}
