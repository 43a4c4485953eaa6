/*
 * Checks the conversions between Color, hex text and QColor. Text read by fromHex must come out of
 * toHex unchanged, and a QColor must give the text it was typed as, even after passing through
 * hue, saturation and value. Tables cover the edge cases, and two loops go through all 256 values
 * of a channel. No test needs an application object or shared state, so they can run in any order.
 */
#include "color.h"

#include <QTest>

#include <limits>

class TestColor : public QObject
{
    Q_OBJECT

private slots:
    void toHex_data()
    {
        QTest::addColumn<Color>("color");
        QTest::addColumn<QString>("hex");
        // A channel is multiplied by 255 and cut, not rounded: 0.5 gives 127.5, which becomes 127
        // or 7f. The opacity of 0.3 leaves no trace in the text.
        QTest::newRow("truncates, drops opacity") << Color(1.0, 0.5, 0.0, 0.3) << "#ff7f00";
        QTest::newRow("mid blue") << Color(0.2, 0.4, 0.6) << "#336699";
        QTest::newRow("black") << Color(0, 0, 0) << "#000000";
        QTest::newRow("white") << Color(1, 1, 1) << "#ffffff";
        // 0.999 * 255 is 254.7 and gives fe, while 0.0039 * 255 is 0.99 and gives 00.
        QTest::newRow("just below a step") << Color(0.999, 0.0039, 0.0) << "#fe0000";
        QTest::newRow("wide gamut clamped high") << Color(1.2, 0.0, 0.0) << "#ff0000";
        QTest::newRow("wide gamut clamped low") << Color(-0.3, 1.0, -1.0) << "#00ff00";
        // Converting NaN to an integer is undefined in C++, so the value has to be caught before
        // the conversion.
        QTest::newRow("not a number reads as 0")
            << Color(std::numeric_limits<double>::quiet_NaN(), 0.0, 1.0) << "#0000ff";
        QTest::newRow("standard blue") << Color::standardBlue() << "#007aff";
    }
    void toHex()
    {
        QFETCH(Color, color);
        QFETCH(QString, hex);
        QCOMPARE(color.toHex(), hex);
    }

    void fromHex_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("red");
        QTest::addColumn<int>("green");
        QTest::addColumn<int>("blue");
        QTest::addColumn<int>("alpha");
        QTest::newRow("six digits") << "#FF8800" << 255 << 136 << 0 << 255;
        // Each digit is doubled, which is a multiplication by 17: f gives 255 and 8 gives 136.
        QTest::newRow("three digits") << "#f80" << 255 << 136 << 0 << 255;
        QTest::newRow("eight digits, alpha first") << "80FF0000" << 255 << 0 << 0 << 128;
        // Lengths other than three, six or eight give opaque black.
        QTest::newRow("five characters") << "#12345" << 0 << 0 << 0 << 255;
        QTest::newRow("six non-hex characters") << "GGGGGG" << 0 << 0 << 0 << 255;
        QTest::newRow("trimmed spaces and #") << "  #ff0000  " << 255 << 0 << 0 << 255;
        // With its spaces the text has eight characters, so it is read as alpha first. The scan
        // stops at the first space with the value 0xff, which fills only the lowest byte: blue
        // 255, and alpha 0.
        QTest::newRow("inner spaces stop the scan") << "ff 00 00" << 0 << 0 << 255 << 0;
        // The prefix counts towards the length of six but not towards the value. 0x1234 then
        // splits into red 0, green 0x12 = 18 and blue 0x34 = 52.
        QTest::newRow("0x prefix") << "0x1234" << 0 << 18 << 52 << 255;
        QTest::newRow("0X prefix, three chars") << "0X1" << 0 << 0 << 17 << 255;
        QTest::newRow("lower case") << "#336699" << 51 << 102 << 153 << 255;
        QTest::newRow("empty") << "" << 0 << 0 << 0 << 255;
        QTest::newRow("only punctuation") << "#!?" << 0 << 0 << 0 << 255;
        QTest::newRow("trailing punctuation trimmed") << "#abc;" << 170 << 187 << 204 << 255;
        QTest::newRow("seven digits") << "#1234567" << 0 << 0 << 0 << 255;
        // Six characters after the #, but the scan ends at the accented letter with 0xffff, so
        // green and blue are 255 and red is 0.
        QTest::newRow("non-ASCII letter counts as a character") << QString::fromUtf8("#ffffé0") << 0 << 255 << 255 << 255;
        // The last e and its accent form one character, which makes four in all, a length that has
        // no meaning.
        QTest::newRow("combined character counts once") << QString::fromUtf8("fffe\u0301") << 0 << 0 << 0 << 255;
    }
    void fromHex()
    {
        QFETCH(QString, text);
        QFETCH(int, red);
        QFETCH(int, green);
        QFETCH(int, blue);
        QFETCH(int, alpha);
        QCOMPARE(Color::fromHex(text), Color(red / 255.0, green / 255.0, blue / 255.0, alpha / 255.0));
    }

    // Every channel value survives a write and a read unchanged, so a stored colour is
    // written back as the same text.
    void roundTripEveryChannelValue()
    {
        // Dividing by 255 and multiplying again could land just below n, and truncation would then
        // lose a step; this proves that it doesn't for any n. For n = 10 the text is "#0af50a".
        for (int n = 0; n < 256; ++n) {
            const QString hex = QStringLiteral("#%1%2%3")
                                    .arg(n, 2, 16, QLatin1Char('0'))
                                    .arg(255 - n, 2, 16, QLatin1Char('0'))
                                    .arg(n, 2, 16, QLatin1Char('0'));
            QCOMPARE(Color::fromHex(hex).toHex(), hex);
            // Upper-case input is accepted, but the output is always lower case.
            QCOMPARE(Color::fromHex(hex.toUpper()).toHex(), hex);
        }
    }

    // A colour typed as hex reaches the store as a QColor: directly, or after the colour
    // dialog has kept it as hue, saturation and value, which moves channels a few 16-bit
    // steps. Either way it is written back as typed and equals what reading the text gives.
    void fromQColorKeepsTypedHex_data()
    {
        QTest::addColumn<QString>("hex");
        QTest::addColumn<bool>("throughHsv");
        const char *typed[] = { "#34c759", "#ff2d55", "#336699", "#123456", "#000000", "#ffffff",
                                "#010101", "#fefefe", "#807f80", "#007aff" };
        for (const char *hex : typed) {
            QTest::addRow("%s direct", hex) << QString::fromLatin1(hex) << false;
            QTest::addRow("%s through hsv", hex) << QString::fromLatin1(hex) << true;
        }
    }
    void fromQColorKeepsTypedHex()
    {
        QFETCH(QString, hex);
        QFETCH(bool, throughHsv);
        QColor c = QColor::fromString(hex);
        // Greys, black and white have no hue. QColor reports -1 for it, and fromHsvF accepts that
        // value.
        if (throughHsv)
            c = QColor::fromHsvF(c.hsvHueF(), c.hsvSaturationF(), c.valueF(), c.alphaF());
        const Color read = Color::fromQColor(c);
        QCOMPARE(read.toHex(), hex);
        QCOMPARE(read, Color::fromHex(hex));
    }

    // The same for every value of every channel, with the other channels varied.
    void fromQColorThroughHsvEveryChannelValue()
    {
        for (int n = 0; n < 256; ++n) {
            // The first two pairs make n the largest or smallest channel, and the other two vary
            // with n: for n = 10 they are 245, 114 and 142, 10.
            const int others[][2] = { { 0, 0 }, { 255, 255 }, { 255 - n, (n * 37) % 256 }, { (n * 91) % 256, n } };
            for (const auto &o : others) {
                const QColor rgbs[] = { QColor(n, o[0], o[1]), QColor(o[0], n, o[1]), QColor(o[0], o[1], n) };
                for (const QColor &c : rgbs) {
                    const QColor hsv = QColor::fromHsvF(c.hsvHueF(), c.hsvSaturationF(), c.valueF());
                    QCOMPARE(Color::fromQColor(hsv).toHex(), c.name());
                }
            }
        }
    }

    // Between 8-bit values a channel keeps its precision, and truncation still applies.
    void fromQColorBetweenSteps_data()
    {
        QTest::addColumn<int>("channel16");
        QTest::addColumn<QString>("hex");
        QTest::newRow("half way") << 32768 << "#7f7f7f";
        // An 8-bit value v is v * 257 in 16 bits, so 0x80 is 32896. A channel up to 16 steps away
        // snaps to it; at 17 steps below it stays as it is and truncates to 7f.
        QTest::newRow("just past the tolerance below 0x80") << 128 * 257 - 17 << "#7f7f7f";
        QTest::newRow("within the tolerance below 0x80") << 128 * 257 - 16 << "#808080";
        QTest::newRow("within the tolerance above 0x80") << 128 * 257 + 16 << "#808080";
    }
    void fromQColorBetweenSteps()
    {
        QFETCH(int, channel16);
        QFETCH(QString, hex);
        const auto v = quint16(channel16);
        const Color read = Color::fromQColor(QColor(QRgba64::fromRgba64(v, v, v, 65535)));
        QCOMPARE(read.toHex(), hex);
        // Only the rows that didn't snap keep the exact 16-bit fraction. A snapped channel no
        // longer equals channel16 / 65535.
        if (read.toHex() == QLatin1String("#7f7f7f"))
            QCOMPARE(read.red, channel16 / 65535.0);
    }

    // The text carries no opacity, so reading it gives alpha 1, and writing that colour again
    // yields the same text.
    void translucentColourReadsBackOpaque()
    {
        const Color chosen(0.2, 0.4, 0.6, 0.25);
        const Color back = Color::fromHex(chosen.toHex());
        QCOMPARE(back.alpha, 1.0);
        QCOMPARE(back.toHex(), chosen.toHex());
    }
};

QTEST_APPLESS_MAIN(TestColor)
#include "tst_color.moc"
