#pragma once

#include <QString>

// How Qt Quick paces the app's animations, chosen once at start-up.
//
// Qt Quick's default (threaded) render loop advances animations by one refresh interval of
// the screen for every frame it draws, trusting the swap to wait for the display's vertical
// sync. Where no display paces the swap (a virtual X server such as Xvfb or a VNC server, or
// no display at all) frames come faster than that interval, and every animation runs faster
// than the wall clock: a 2 s gathering is over in 1.5 s. There the basic render loop is
// chosen instead, whose animations follow a timer and the wall clock.
namespace FramePacing {

// What is known about the display before the first window opens.
struct DisplayInfo
{
    QString platform;     // QGuiApplication::platformName()
    QString screenName;   // QScreen::name() of the primary screen
    QString manufacturer; // the monitor's identity, read from its EDID;
    QString model;        // all three are empty when no monitor
    QString serialNumber; // stands behind the screen
};

enum class Pacing {
    Vsync,     // Qt's default: the display paces frames and animations
    WallClock, // the basic render loop: animations follow a timer
};

// The pacing that suits `display`. Only displays known to lack a vertical sync get the wall
// clock; any other platform keeps Qt's default.
Pacing pacingFor(const DisplayInfo &display);

// The primary screen of the running application, as a DisplayInfo.
DisplayInfo currentDisplay();

// Chooses the pacing for the running application's display: where it is the wall clock,
// sets QSG_RENDER_LOOP to "basic". A render loop the user has chosen (QSG_RENDER_LOOP
// already set) is left as it is. Call after the QGuiApplication is made and before the
// first window is. Returns the pacing in force.
Pacing apply();

} // namespace FramePacing
