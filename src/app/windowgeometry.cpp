/*
 * Stores a window's rectangle and maximized flag in QSettings and works out where it opens next
 * time. saveOnClose() hooks save() to closing and quitting. At start, initialProperties() loads
 * that state and fits it to the present screens with placement(), turning to firstPlacement() only
 * when no rectangle was saved.
 */
#include "windowgeometry.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QWindow>

namespace {

const QString geometryKey = QStringLiteral("window/geometry");
const QString maximizedKey = QStringLiteral("window/maximized");

// How much of a window must show on a screen for it to stay where it was: enough to grab
// and move it.
constexpr int minimumShownWidth = 100;
constexpr int minimumShownHeight = 50;

// Saves the watched window's place when a close event reaches it, before it hides.
class CloseWatcher : public QObject
{
public:
    // The window is the parent, so the filter is deleted with it.
    CloseWatcher(QWindow *window, QSettings *settings) : QObject(window), m_window(window), m_settings(settings) { }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::Close)
            WindowGeometry::save(*m_settings, *m_window);
        // Lets the close event go on to the window.
        return false;
    }

private:
    QWindow *m_window;
    QSettings *m_settings;
};

} // namespace

void WindowGeometry::saveOnClose(QWindow *window, QSettings *settings)
{
    window->installEventFilter(new CloseWatcher(window, settings));
    // Covers a quit without a close event. A window closed earlier is hidden by now, and saving it
    // again would record it as not maximized.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, window, [window, settings] {
        if (window->isVisible())
            save(*settings, *window);
    });
}

WindowGeometry::State WindowGeometry::load(const QSettings &settings)
{
    State state;
    state.geometry = settings.value(geometryKey).toRect();
    state.maximized = settings.value(maximizedKey, false).toBool();
    return state;
}

void WindowGeometry::save(QSettings &settings, const QWindow &window)
{
    const QWindow::Visibility visibility = window.visibility();
    const bool maximized = visibility == QWindow::Maximized || visibility == QWindow::FullScreen;
    // The rectangle saved earlier stays, so the window has a normal size to return to.
    if (!maximized)
        settings.setValue(geometryKey, window.geometry());
    settings.setValue(maximizedKey, maximized);
    // Written out at once, as the app may be about to end.
    settings.sync();
}

QRect WindowGeometry::placement(const QRect &saved, const QList<QRect> &screens)
{
    if (!saved.isValid() || screens.isEmpty())
        return QRect();
    for (const QRect &screen : screens) {
        const QRect shown = saved.intersected(screen);
        const bool topShows = saved.top() >= screen.top() && saved.top() < screen.bottom();
        // On a 1920 wide screen at 0, a window 390 wide at x 1800 shows 120 pixels and stays; at x
        // 1850 it shows 70 and does not. For windows below the minimum, qMin asks for their full
        // size instead.
        if (topShows && shown.width() >= qMin(saved.width(), minimumShownWidth)
            && shown.height() >= qMin(saved.height(), minimumShownHeight)) {
            // A window 2500 wide at x 200 becomes 1920 wide on a 1920 screen and is moved to x 0.
            // One that merely hangs over the edge, its size unchanged, stays put.
            QRect place(saved.topLeft(), saved.size().boundedTo(screen.size()));
            // A window shrunk to the screen moves fully onto it.
            if (place.right() > screen.right() && place.width() < saved.width())
                place.moveRight(screen.right());
            if (place.bottom() > screen.bottom() && place.height() < saved.height())
                place.moveBottom(screen.bottom());
            return place;
        }
    }
    const QRect screen = screens.first();
    QRect place(QPoint(), saved.size().boundedTo(screen.size()));
    place.moveCenter(screen.center());
    return place;
}

QRect WindowGeometry::firstPlacement(const QSize &size, const QRect &available)
{
    if (size.isEmpty() || available.isEmpty())
        return QRect();
    // A size of 390 x 844 on an available area of 1280 x 800 at 0, 0 becomes 390 x 800, placed at
    // 445, 0.
    QRect place(QPoint(), size.boundedTo(available.size()));
    place.moveCenter(available.center());
    return place;
}

QVariantMap WindowGeometry::initialProperties(const QSettings &settings, const QSize &firstSize)
{
    const State state = load(settings);
    QList<QRect> screens;
    for (const QScreen *screen : QGuiApplication::screens())
        screens.append(screen->availableGeometry());
    QRect place = placement(state.geometry, screens);
    // Tests the saved rectangle as well: `place` is also invalid when there are no screens, which
    // does not make this a first run.
    if (!place.isValid() && !state.geometry.isValid() && firstSize.isValid()) {
        if (const QScreen *primary = QGuiApplication::primaryScreen())
            place = firstPlacement(firstSize, primary->availableGeometry());
    }
    QVariantMap properties;
    if (place.isValid()) {
        properties.insert(QStringLiteral("x"), place.x());
        properties.insert(QStringLiteral("y"), place.y());
        properties.insert(QStringLiteral("width"), place.width());
        properties.insert(QStringLiteral("height"), place.height());
    }
    if (state.maximized)
        properties.insert(QStringLiteral("visibility"), int(QWindow::Maximized));
    return properties;
}
