#pragma once

#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QUuid>

#include <functional>

class QRandomGenerator;

// One glowing dot of the splash screen. `position` is the dot's centre, in the
// coordinates of the splash (origin top-left), in points.
struct Particle
{
    QUuid id;
    double size = 0;       // diameter
    QPointF position;
    double opacity = 1.0;  // 0 (invisible) to 1 (opaque)
    double glowRadius = 10;

    friend bool operator==(const Particle &, const Particle &) = default;
};

namespace Particles {

// How many dots one createParticles() call makes.
constexpr int count = 200;
// The glow radius every splash dot carries (the record's own default is 10).
constexpr double glowRadius = 5;
// The dots gather within this distance of the gathering centre, on each axis.
constexpr double gatherScatter = 50;
// The gathering centre lies this far above the centre of the screen.
constexpr double gatherLift = 50;

// A random number drawn uniformly from the closed range [low, high].
using UniformDraw = std::function<double(double low, double high)>;

// Uniform over [low, high], both ends included (k / 2^53 with k drawn from 0..2^53).
double uniformClosed(QRandomGenerator &generator, double low, double high);
// Draws from the process-wide, securely seeded random generator.
UniformDraw systemDraw();

// Appends `count` new dots scattered over a screen of the given size: for each dot, the
// diameter in [1, 3], then x in [0, width], then y in [0, height]; opacity 1, glow radius 5,
// a fresh id. Nothing already in the list is removed.
void createParticles(QList<Particle> &particles, QSizeF screen, const UniformDraw &draw = systemDraw());

// Sends every dot, first to last, to a random place in the 100 x 100 square centred at
// (width / 2, height / 2 - 50) (dx then dy, each in [-50, 50]) and sets its opacity to 0.
// Ids, sizes and glow radii stay as they are.
void moveParticlesToTextPosition(QList<Particle> &particles, QSizeF screen, const UniformDraw &draw = systemDraw());

// The centre of the square the dots gather into.
QPointF gatheringCentre(QSizeF screen);

} // namespace Particles
