#pragma once

#include "particle.h"

#include <QAbstractListModel>
#include <QQmlEngine>

// The splash screen's dots as a list model: one row per Particle, in drawing order.
// The splash fills it with createParticles() and later sends every dot to the title with
// moveParticlesToTextPosition(); each call is one change of all rows, which the delegates
// animate together.
class ParticleField : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { IdRole = Qt::UserRole + 1, SizeRole, PositionRole, OpacityRole, GlowRadiusRole };

    explicit ParticleField(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_particles.size()); }
    const QList<Particle> &particles() const { return m_particles; }

    // Appends 200 dots scattered over a screen of the given size (in points).
    Q_INVOKABLE void createParticles(qreal screenWidth, qreal screenHeight);
    // Gives every dot a place in the square above the screen's centre and opacity 0.
    Q_INVOKABLE void moveParticlesToTextPosition(qreal screenWidth, qreal screenHeight);

    // Where the dots gather, for tests and screenshots.
    Q_INVOKABLE QPointF gatheringCentre(qreal screenWidth, qreal screenHeight) const;
    // One dot's fields, as QML sees them.
    Q_INVOKABLE QVariantMap get(int row) const;

signals:
    void countChanged();

private:
    QList<Particle> m_particles;
};
