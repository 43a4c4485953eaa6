/*
 * Holds the splash dots and tells views about changes to them, leaving the placing of dots to the
 * Particles functions. Creation is announced as an insertion of rows, the later move as a data
 * change on existing rows, so delegates survive to animate it.
 */
#include "particlefield.h"

ParticleField::ParticleField(QObject *parent) : QAbstractListModel(parent) { }

int ParticleField::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_particles.size());
}

QVariant ParticleField::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Particle &particle = m_particles.at(index.row());
    switch (role) {
    case IdRole: return particle.id.toString(QUuid::WithoutBraces);
    case SizeRole: return particle.size;
    case PositionRole: return particle.position;
    case OpacityRole: return particle.opacity;
    case GlowRadiusRole: return particle.glowRadius;
    default: return {};
    }
}

QHash<int, QByteArray> ParticleField::roleNames() const
{
    return { { IdRole, "particleId" },
             { SizeRole, "size" },
             { PositionRole, "position" },
             { OpacityRole, "dotOpacity" },
             { GlowRadiusRole, "glowRadius" } };
}

void ParticleField::createParticles(qreal screenWidth, qreal screenHeight)
{
    // The new dots are built apart because beginInsertRows() needs their row range before
    // m_particles changes. A second call adds to the dots already there: after 200 rows, another
    // 200 take rows 200 to 399.
    QList<Particle> added;
    Particles::createParticles(added, QSizeF(screenWidth, screenHeight));
    const int first = int(m_particles.size());
    beginInsertRows({}, first, first + int(added.size()) - 1);
    m_particles.append(added);
    endInsertRows();
    emit countChanged();
}

void ParticleField::moveParticlesToTextPosition(qreal screenWidth, qreal screenHeight)
{
    // An empty list has no last row to name in dataChanged.
    if (m_particles.isEmpty())
        return;
    Particles::moveParticlesToTextPosition(m_particles, QSizeF(screenWidth, screenHeight));
    // All rows in one change, so every dot starts moving in the same frame.
    emit dataChanged(index(0), index(int(m_particles.size()) - 1), { PositionRole, OpacityRole });
}

QPointF ParticleField::gatheringCentre(qreal screenWidth, qreal screenHeight) const
{
    return Particles::gatheringCentre(QSizeF(screenWidth, screenHeight));
}

QVariantMap ParticleField::get(int row) const
{
    // A row out of range gives an empty map. The keys below match roleNames(), so QML reads the
    // same names either way.
    if (row < 0 || row >= m_particles.size())
        return {};
    const Particle &particle = m_particles.at(row);
    return { { QStringLiteral("particleId"), particle.id.toString(QUuid::WithoutBraces) },
             { QStringLiteral("size"), particle.size },
             { QStringLiteral("position"), particle.position },
             { QStringLiteral("dotOpacity"), particle.opacity },
             { QStringLiteral("glowRadius"), particle.glowRadius } };
}
