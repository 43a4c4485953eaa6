/*
 * Takes the dots' sizes and places from a passed-in draw function, so repeating its results
 * repeats the layout, though not the ids.
 */
#include "particle.h"

#include <QRandomGenerator>

#include <algorithm>

namespace Particles {

double uniformClosed(QRandomGenerator &generator, double low, double high)
{
    // 2^53 + 1 equally likely steps from low to high, so both ends can come out.
    constexpr quint64 steps = quint64(1) << 53;
    // bounded() excludes its argument, hence the + 1: a draw of 2^53 gives fraction 1, which is
    // high.
    const double fraction = double(generator.bounded(steps + 1)) / double(steps);
    // Rounding could step just past an end; std::clamp requires low <= high.
    return std::clamp(low + (high - low) * fraction, low, high);
}

UniformDraw systemDraw()
{
    return [](double low, double high) { return uniformClosed(*QRandomGenerator::global(), low, high); };
}

QPointF gatheringCentre(QSizeF screen)
{
    // y grows downwards, so subtracting lifts: 800 x 600 gives (400, 250).
    return { screen.width() / 2, screen.height() / 2 - gatherLift };
}

void createParticles(QList<Particle> &particles, QSizeF screen, const UniformDraw &draw)
{
    particles.reserve(particles.size() + count);
    for (int i = 0; i < count; ++i) {
        // The three draws in this order for every dot: diameter, x, y.
        const double size = draw(1, 3);
        const double x = draw(0, screen.width());
        const double y = draw(0, screen.height());
        particles.append(Particle{ QUuid::createUuid(), size, QPointF(x, y), 1.0, glowRadius });
    }
}

void moveParticlesToTextPosition(QList<Particle> &particles, QSizeF screen, const UniformDraw &draw)
{
    const QPointF centre = gatheringCentre(screen);
    for (Particle &particle : particles) {
        // Drawn in separate statements, since the order of evaluating function arguments is
        // unspecified and could swap dx and dy.
        const double dx = draw(-gatherScatter, gatherScatter);
        const double dy = draw(-gatherScatter, gatherScatter);
        particle.position = centre + QPointF(dx, dy);
        particle.opacity = 0;
    }
}

} // namespace Particles
