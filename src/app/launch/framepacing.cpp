#include "framepacing.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QScreen>

Q_LOGGING_CATEGORY(lcPacing, "plovi.pacing", QtInfoMsg)

namespace FramePacing {

namespace {

constexpr char renderLoopVariable[] = "QSG_RENDER_LOOP";

} // namespace

Pacing pacingFor(const DisplayInfo &display)
{
    // Platforms that draw into memory or over the network: nothing waits for a refresh.
    if (display.platform == QLatin1String("offscreen") || display.platform == QLatin1String("minimal")
        || display.platform == QLatin1String("vnc"))
        return Pacing::WallClock;
    if (display.platform != QLatin1String("xcb"))
        return Pacing::Vsync;
    // Under a Wayland compositor its frame callbacks pace the X windows too.
    if (display.screenName.startsWith(QLatin1String("XWAYLAND"), Qt::CaseInsensitive))
        return Pacing::Vsync;
    // A screen of a real X server has a monitor that names itself; a virtual framebuffer
    // (Xvfb, Xvnc) has none, and its swaps return at once.
    const bool hasMonitor =
        !display.manufacturer.isEmpty() || !display.model.isEmpty() || !display.serialNumber.isEmpty();
    return hasMonitor ? Pacing::Vsync : Pacing::WallClock;
}

DisplayInfo currentDisplay()
{
    DisplayInfo display;
    display.platform = QGuiApplication::platformName();
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        display.screenName = screen->name();
        display.manufacturer = screen->manufacturer();
        display.model = screen->model();
        display.serialNumber = screen->serialNumber();
    }
    return display;
}

Pacing apply()
{
    if (qEnvironmentVariableIsSet(renderLoopVariable)) {
        const QByteArray chosen = qgetenv(renderLoopVariable);
        qCInfo(lcPacing, "render loop chosen by %s=%s", renderLoopVariable, chosen.constData());
        return chosen == "basic" ? Pacing::WallClock : Pacing::Vsync;
    }
    const DisplayInfo display = currentDisplay();
    const Pacing pacing = pacingFor(display);
    if (pacing == Pacing::WallClock) {
        qputenv(renderLoopVariable, "basic");
        qCInfo(lcPacing, "no vertical sync on %s (screen \"%s\"): animations follow the wall clock (basic render loop)",
               qPrintable(display.platform), qPrintable(display.screenName));
    }
    return pacing;
}

} // namespace FramePacing
