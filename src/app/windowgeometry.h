#pragma once

#include <QList>
#include <QRect>
#include <QSize>
#include <QVariantMap>

class QSettings;
class QWindow;

// Keeps the main window's size and position between runs, in the platform's usual settings
// file (QSettings; on Linux ~/.config/Plovi/Plovi.Notes.conf), apart from the defaults store.
class WindowGeometry
{
public:
    struct State
    {
        QRect geometry; // invalid while nothing is saved
        bool maximized = false;
    };

    // The size the window has the first time, before anything is saved (Main.qml's own).
    static constexpr QSize defaultSize { 390, 844 };

    static State load(const QSettings &settings);
    // The window's place; while it is maximized (or full screen) only that, keeping the
    // place it had before.
    static void save(QSettings &settings, const QWindow &window);

    // Where a window last seen at `saved` opens, given the available areas of the screens:
    // the saved place while enough of it (its top edge included) shows on one screen;
    // otherwise the saved size, shrunk to fit, centred on the first screen. Nothing saved
    // gives an invalid rect: the platform places the window.
    static QRect placement(const QRect &saved, const QList<QRect> &screens);

    // Where a window that has no saved place opens: at `size`, shrunk to fit the screen's
    // available area (both in device-independent pixels, so at any scale), centred on it.
    static QRect firstPlacement(const QSize &size, const QRect &available);

    // Saves the window's place each time it is closed, and when the app quits while it is
    // still open (a session ending), into `settings`, which must outlive the window or the app.
    static void saveOnClose(QWindow *window, QSettings *settings);

    // The QML window's initial properties (x, y, width, height, visibility) for the saved
    // state on the screens there are now. While nothing is saved: the first placement of
    // `firstSize` on the primary screen when one is given, else nothing (the platform
    // places the window).
    static QVariantMap initialProperties(const QSettings &settings, const QSize &firstSize = QSize());
};
