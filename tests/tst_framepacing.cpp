// The choice of animation pacing at start-up: the wall clock (basic render loop) only where
// no display paces the frames, Qt's default everywhere else, and a render loop the user
// chose is kept.
#include "framepacing.h"

#include <QGuiApplication>
#include <QTest>

using FramePacing::DisplayInfo;
using FramePacing::Pacing;

Q_DECLARE_METATYPE(DisplayInfo)
Q_DECLARE_METATYPE(Pacing)

class FramePacingTest : public QObject
{
    Q_OBJECT

private slots:
    void pacingFor_data()
    {
        QTest::addColumn<DisplayInfo>("display");
        QTest::addColumn<Pacing>("pacing");

        // Xvfb as Qt sees it: one screen named "screen", no monitor identity.
        QTest::newRow("xvfb") << DisplayInfo{"xcb", "screen", {}, {}, {}} << Pacing::WallClock;
        QTest::newRow("xvnc") << DisplayInfo{"xcb", "VNC-0", {}, {}, {}} << Pacing::WallClock;
        QTest::newRow("x monitor") << DisplayInfo{"xcb", "DP-1", "Dell Inc.", "U2720Q", "ABC123"} << Pacing::Vsync;
        QTest::newRow("x monitor, model only") << DisplayInfo{"xcb", "eDP-1", {}, "0x06b3", {}} << Pacing::Vsync;
        QTest::newRow("xwayland") << DisplayInfo{"xcb", "XWAYLAND0", {}, {}, {}} << Pacing::Vsync;
        QTest::newRow("wayland") << DisplayInfo{"wayland", "DP-1", {}, {}, {}} << Pacing::Vsync;
        QTest::newRow("eglfs") << DisplayInfo{"eglfs", "HDMI1", {}, {}, {}} << Pacing::Vsync;
        QTest::newRow("offscreen") << DisplayInfo{"offscreen", "Offscreen", {}, {}, {}} << Pacing::WallClock;
        QTest::newRow("minimal") << DisplayInfo{"minimal", {}, {}, {}, {}} << Pacing::WallClock;
        QTest::newRow("vnc") << DisplayInfo{"vnc", {}, {}, {}, {}} << Pacing::WallClock;
    }

    void pacingFor()
    {
        QFETCH(DisplayInfo, display);
        QFETCH(Pacing, pacing);
        QCOMPARE(FramePacing::pacingFor(display), pacing);
    }

    // In a running application on a display without vsync (this test runs offscreen) the
    // basic render loop is selected, unless a render loop was chosen already.
    void apply_data()
    {
        QTest::addColumn<QByteArray>("preset");
        QTest::addColumn<QByteArray>("renderLoop");
        QTest::addColumn<Pacing>("pacing");

        QTest::newRow("nothing chosen") << QByteArray() << QByteArray("basic") << Pacing::WallClock;
        QTest::newRow("user chose threaded") << QByteArray("threaded") << QByteArray("threaded") << Pacing::Vsync;
        QTest::newRow("user chose basic") << QByteArray("basic") << QByteArray("basic") << Pacing::WallClock;
    }

    void apply()
    {
        QFETCH(QByteArray, preset);
        QFETCH(QByteArray, renderLoop);
        QFETCH(Pacing, pacing);
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("offscreen"));
        if (preset.isNull())
            qunsetenv("QSG_RENDER_LOOP");
        else
            qputenv("QSG_RENDER_LOOP", preset);
        QCOMPARE(FramePacing::apply(), pacing);
        QCOMPARE(qgetenv("QSG_RENDER_LOOP"), renderLoop);
    }

    void cleanup() { qunsetenv("QSG_RENDER_LOOP"); }
};

QTEST_MAIN(FramePacingTest)

#include "tst_framepacing.moc"
