#include "windowgeometry.h"

#include <QGuiApplication>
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
    }

    void placement()
    {
        QFETCH(QRect, saved);
        QFETCH(QList<QRect>, screens);
        QFETCH(QRect, expected);
        QCOMPARE(WindowGeometry::placement(saved, screens), expected);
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
