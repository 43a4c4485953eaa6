#include "windowgeometry.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

// The main window's place between runs: where it opens for a saved place on the screens
// there are now, and what is kept when it closes.
class TestWindowGeometry : public QObject
{
    Q_OBJECT

private slots:
    void placement_data()
    {
        QTest::addColumn<QRect>("saved");
        QTest::addColumn<QList<QRect>>("screens");
        QTest::addColumn<QRect>("expected");
        const QRect laptop(0, 0, 1280, 800);
        const QRect rightMonitor(1280, 0, 1920, 1080);
        QTest::newRow("on the screen: kept") << QRect(200, 100, 390, 700) << QList { laptop } << QRect(200, 100, 390, 700);
        QTest::newRow("on the second screen: kept")
            << QRect(2000, 300, 390, 700) << QList { laptop, rightMonitor } << QRect(2000, 300, 390, 700);
        QTest::newRow("partly off the side: kept")
            << QRect(1100, 100, 390, 600) << QList { laptop } << QRect(1100, 100, 390, 600);
        QTest::newRow("its screen is gone: centred on the first")
            << QRect(2000, 300, 390, 700) << QList { laptop } << QRect(445, 50, 390, 700);
        QTest::newRow("title bar above the screen: centred")
            << QRect(200, -300, 390, 700) << QList { laptop } << QRect(445, 50, 390, 700);
        QTest::newRow("a sliver showing: centred")
            << QRect(1250, 100, 390, 700) << QList { laptop } << QRect(445, 50, 390, 700);
        QTest::newRow("taller than the screen now: shrunk onto it")
            << QRect(200, 100, 390, 1000) << QList { laptop } << QRect(200, 0, 390, 800);
        QTest::newRow("nothing saved: the platform places it") << QRect() << QList { laptop } << QRect();
        // 1920x1080 at scale 2 is 960x540 device-independent pixels.
        QTest::newRow("saved at scale 1, the screen now at scale 2: shrunk onto it")
            << QRect(100, 100, 390, 844) << QList { QRect(0, 0, 960, 540) } << QRect(100, 0, 390, 540);
    }

    void placement()
    {
        QFETCH(QRect, saved);
        QFETCH(QList<QRect>, screens);
        QFETCH(QRect, expected);
        QCOMPARE(WindowGeometry::placement(saved, screens), expected);
    }

    // The first window, before anything is saved: its own size where that fits the screen's
    // available area, else shrunk to fit, and centred, at any scale. Screens are given as
    // their pixels, scale and the panel's height in pixels; Qt hands the app the available
    // area in device-independent pixels (pixels / scale).
    void firstPlacement_data()
    {
        QTest::addColumn<QSize>("pixels");
        QTest::addColumn<qreal>("scale");
        QTest::addColumn<int>("panelPixels");
        QTest::addColumn<QSize>("expectedSize");

        const QSize preferred = WindowGeometry::defaultSize;
        QTest::newRow("1920x1080 at 1: its own size") << QSize(1920, 1080) << 1.0 << 0 << preferred;
        QTest::newRow("1920x1080 at 1.5 with a panel: shrunk to the height")
            << QSize(1920, 1080) << 1.5 << 48 << QSize(390, 688);
        QTest::newRow("1920x1080 at 2: shrunk to the height") << QSize(1920, 1080) << 2.0 << 0 << QSize(390, 540);
        QTest::newRow("1366x768 laptop at 1 with a panel: shrunk to the height")
            << QSize(1366, 768) << 1.0 << 32 << QSize(390, 736);
        QTest::newRow("1280x1024 at 1: its own size") << QSize(1280, 1024) << 1.0 << 0 << preferred;
        QTest::newRow("2560x1600 at 2: shrunk to the height") << QSize(2560, 1600) << 2.0 << 0 << QSize(390, 800);
        QTest::newRow("3840x2160 at 2: its own size") << QSize(3840, 2160) << 2.0 << 0 << preferred;
        QTest::newRow("720x1280 portrait at 2: shrunk both ways") << QSize(720, 1280) << 2.0 << 0 << QSize(360, 640);
    }

    void firstPlacement()
    {
        QFETCH(QSize, pixels);
        QFETCH(qreal, scale);
        QFETCH(int, panelPixels);
        QFETCH(QSize, expectedSize);

        // The panel at the top, as many desktops have it.
        const QRect available(0, qRound(panelPixels / scale), qRound(pixels.width() / scale),
                              qRound((pixels.height() - panelPixels) / scale));
        const QRect place = WindowGeometry::firstPlacement(WindowGeometry::defaultSize, available);
        QCOMPARE(place.size(), expectedSize);
        QVERIFY2(available.contains(place), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                            .arg(place.x())
                                                            .arg(place.y())
                                                            .arg(place.width())
                                                            .arg(place.height())));
        // Centred: the gaps on either side differ by a pixel at most.
        QVERIFY(qAbs((place.left() - available.left()) - (available.right() - place.right())) <= 1);
        QVERIFY(qAbs((place.top() - available.top()) - (available.bottom() - place.bottom())) <= 1);
    }

    // With nothing saved, the app's first window is placed that way on the screen it has.
    void firstWindowFitsThisScreen()
    {
        QTemporaryDir dir;
        QSettings settings(dir.filePath(QStringLiteral("window.conf")), QSettings::IniFormat);
        const QVariantMap properties = WindowGeometry::initialProperties(settings, WindowGeometry::defaultSize);
        const QRect place(properties.value("x").toInt(), properties.value("y").toInt(),
                          properties.value("width").toInt(), properties.value("height").toInt());
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        QCOMPARE(place, WindowGeometry::firstPlacement(WindowGeometry::defaultSize, available));
        QVERIFY(available.contains(place));
    }

    // What closing the window keeps is what the next run opens with.
    void savedPlaceOpensNextRun()
    {
        QTemporaryDir dir;
        QSettings settings(dir.filePath(QStringLiteral("window.conf")), QSettings::IniFormat);
        QVERIFY(WindowGeometry::initialProperties(settings).isEmpty());

        QWindow window;
        window.setGeometry(60, 40, 390, 500);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QRect place = window.geometry();
        WindowGeometry::save(settings, window);

        QSettings reread(dir.filePath(QStringLiteral("window.conf")), QSettings::IniFormat);
        QCOMPARE(WindowGeometry::load(reread).geometry, place);
        QCOMPARE(WindowGeometry::load(reread).maximized, false);
        const QVariantMap properties = WindowGeometry::initialProperties(reread);
        QCOMPARE(QRect(properties.value("x").toInt(), properties.value("y").toInt(),
                       properties.value("width").toInt(), properties.value("height").toInt()),
                 place);
        QVERIFY(!properties.contains("visibility"));
    }

    // A maximized window is kept as maximized, with the place it had before.
    void maximizedKeepsThePlaceBefore()
    {
        QTemporaryDir dir;
        QSettings settings(dir.filePath(QStringLiteral("window.conf")), QSettings::IniFormat);
        QWindow window;
        window.setGeometry(60, 40, 390, 500);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QRect place = window.geometry();
        WindowGeometry::save(settings, window);

        window.showMaximized();
        QTRY_COMPARE(window.visibility(), QWindow::Maximized);
        WindowGeometry::save(settings, window);

        QCOMPARE(WindowGeometry::load(settings).geometry, place);
        QCOMPARE(WindowGeometry::load(settings).maximized, true);
        QCOMPARE(WindowGeometry::initialProperties(settings).value("visibility").toInt(), int(QWindow::Maximized));
    }
};

QTEST_MAIN(TestWindowGeometry)
#include "tst_windowgeometry.moc"
