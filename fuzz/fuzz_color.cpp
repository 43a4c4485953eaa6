// Colour text and colour values. Any text reads as a colour with every component in 0...1; its
// colour text is "#" and six lowercase hex digits and reads back within 1/255 per channel. Any
// three doubles (the first 24 bytes) write as such a text too, which reads back within 1/255
// of the value clamped to 0...1.
#include "fuzzsupport.h"

#include "color.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr double tolerance = 1.0 / 255.0 + 1e-12;

bool inUnitRange(double x)
{
    return std::isfinite(x) && x >= 0.0 && x <= 1.0;
}

void checkColourText(const QString &hex)
{
    static const QRegularExpression form(QStringLiteral("^#[0-9a-f]{6}$"));
    FUZZ_REQUIRE(form.match(hex).hasMatch(), "colour text \"%s\"", qPrintable(hex));
}

void checkReadBack(const char *channel, double written, double read)
{
    FUZZ_REQUIRE(std::fabs(written - read) <= tolerance, "%s %.17g reads back as %.17g", channel, written, read);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const Color read = Color::fromHex(text);
    FUZZ_REQUIRE(inUnitRange(read.red) && inUnitRange(read.green) && inUnitRange(read.blue) && inUnitRange(read.alpha),
                 "\"%s\" reads as %g %g %g %g", qPrintable(text), read.red, read.green, read.blue, read.alpha);
    const QString hex = read.toHex();
    checkColourText(hex);
    const Color back = Color::fromHex(hex);
    checkReadBack("red", read.red, back.red);
    checkReadBack("green", read.green, back.green);
    checkReadBack("blue", read.blue, back.blue);
    FUZZ_REQUIRE(back.alpha == 1.0, "colour text \"%s\" is not opaque", qPrintable(hex));

    double channels[3];
    if (size < sizeof channels)
        return 0;
    std::memcpy(channels, data, sizeof channels);
    const QString written = Color(channels[0], channels[1], channels[2]).toHex();
    checkColourText(written);
    const Color again = Color::fromHex(written);
    const double readBack[3] = { again.red, again.green, again.blue };
    for (int i = 0; i < 3; ++i) {
        if (!std::isnan(channels[i]))
            checkReadBack("channel", std::clamp(channels[i], 0.0, 1.0), readBack[i]);
    }
    return 0;
}
