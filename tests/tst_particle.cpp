/*
 * Tests the scattering of dots over a screen, their gathering into a square above its centre, and
 * the uniform draw. The range tests run over several screen sizes with the default source of
 * randomness and check bounds only. The order test passes in a recording draw instead, so each
 * requested range and each resulting position can be compared with an exact value. Gathering works
 * on a list that scattering has already filled, so those tests call the two in that order.
 */
#include "particle.h"
#include "testsupport.h"

#include <QRandomGenerator>
#include <QSet>
#include <QtTest>

#include <memory>

namespace {

// Records every range asked for and answers from a fixed cycle of fractions of the range
// (0 = low end, 1 = high end), so both ends of every range are exercised.
struct RecordingDraw
{
    // Runs parallel to answers: entry n of one list belongs to entry n of the other, which lets
    // the tests find a dot's draws by index arithmetic.
    QList<QPair<double, double>> ranges;
    QList<double> answers;
    QList<double> fractions{ 0.0, 1.0, 0.25 };

    Particles::UniformDraw draw()
    {
        // The lambda holds a pointer to this recorder, so the recorder must outlive the returned
        // draw and stay where it is.
        return [this](double low, double high) {
            ranges.append({ low, high });
            // The size is read before the append, so the first draw takes fraction 0. For the
            // range -50 to 50 the cycle gives -50, 50, -25, then starts over.
            const double value = low + (high - low) * fractions.at(answers.size() % fractions.size());
            answers.append(value);
            return value;
        };
    }
};

} // namespace

class TestParticle : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init and cleanup around each data row, so every row gets its own
    // TemporaryDefaults.
    void init() { m_defaults = std::make_unique<TemporaryDefaults>(); }
    void cleanup() { m_defaults.reset(); }

    void recordDefaultGlowRadius()
    {
        const Particle particle{ QUuid::createUuid(), 2, QPointF(1, 2), 1 };
        // The initialiser leaves the radius out, so this is the member's default; createParticles
        // sets 5 instead.
        QCOMPARE(particle.glowRadius, 10.0);
    }

    void screens_data()
    {
        QTest::addColumn<QSizeF>("screen");
        QTest::newRow("phone window") << QSizeF(390, 844);
        QTest::newRow("wide desktop window") << QSizeF(1920, 1080);
        QTest::newRow("window smaller than the square") << QSizeF(60, 40);
        // With no area, both coordinates must come out as exactly 0 when scattering, yet 200 dots
        // are still expected.
        QTest::newRow("empty window") << QSizeF(0, 0);
    }

    void createScattersOverTheWholeScreen_data() { screens_data(); }
    void createScattersOverTheWholeScreen()
    {
        QFETCH(QSizeF, screen);
        QList<Particle> particles;
        Particles::createParticles(particles, screen);
        QCOMPARE(particles.size(), 200);
        QSet<QUuid> ids;
        for (const Particle &p : particles) {
            QVERIFY2(p.size >= 1 && p.size <= 3, qPrintable(QString::number(p.size)));
            QVERIFY(p.position.x() >= 0 && p.position.x() <= screen.width());
            QVERIFY(p.position.y() >= 0 && p.position.y() <= screen.height());
            QCOMPARE(p.opacity, 1.0);
            QCOMPARE(p.glowRadius, 5.0);
            QVERIFY(!p.id.isNull());
            // The set drops duplicates, so its size reaches 200 only if all ids differ.
            ids.insert(p.id);
        }
        QCOMPARE(ids.size(), 200);

        // A second call appends 200 more and leaves the first ones alone.
        const QList<Particle> first = particles;
        Particles::createParticles(particles, screen);
        QCOMPARE(particles.size(), 400);
        QCOMPARE(particles.first(200), first);
    }

    void moveGathersIntoTheSquareAboveCentre_data() { screens_data(); }
    void moveGathersIntoTheSquareAboveCentre()
    {
        QFETCH(QSizeF, screen);
        QList<Particle> particles;
        Particles::createParticles(particles, screen);
        // Its size, opacity and off-screen position differ from what createParticles yields here,
        // which shows that the move treats every entry in the list alike.
        particles.append(Particle{ QUuid::createUuid(), 2.5, QPointF(-20, 5000), 0.4 }); // someone else's dot
        const QList<Particle> before = particles;

        Particles::moveParticlesToTextPosition(particles, screen);
        QCOMPARE(particles.size(), before.size());
        const double w = screen.width(), h = screen.height();
        for (qsizetype i = 0; i < particles.size(); ++i) {
            const Particle &p = particles.at(i);
            // The square keeps its 100 by 100 size whatever the window. For 60 by 40 it spans x
            // from -20 to 80 and y from -80 to 20, so positions outside the window are expected.
            QVERIFY(p.position.x() >= w / 2 - 50 && p.position.x() <= w / 2 + 50);
            QVERIFY(p.position.y() >= h / 2 - 100 && p.position.y() <= h / 2);
            QCOMPARE(p.opacity, 0.0);
            QCOMPARE(p.id, before.at(i).id);
            QCOMPARE(p.size, before.at(i).size);
            QCOMPARE(p.glowRadius, before.at(i).glowRadius);
        }
    }

    void drawsComeInOrderFromClosedRanges()
    {
        const QSizeF screen(390, 844);
        RecordingDraw recorder;
        QList<Particle> particles;
        Particles::createParticles(particles, screen, recorder.draw());

        // Diameter, then x, then y, for each dot in turn; the values land unchanged.
        QCOMPARE(recorder.ranges.size(), 600);
        for (int i = 0; i < 200; ++i) {
            QCOMPARE(recorder.ranges.at(3 * i), qMakePair(1.0, 3.0));
            QCOMPARE(recorder.ranges.at(3 * i + 1), qMakePair(0.0, 390.0));
            QCOMPARE(recorder.ranges.at(3 * i + 2), qMakePair(0.0, 844.0));
            QCOMPARE(particles.at(i).size, recorder.answers.at(3 * i));
            QCOMPARE(particles.at(i).position, QPointF(recorder.answers.at(3 * i + 1), recorder.answers.at(3 * i + 2)));
        }

        // Then dx and dy for each dot, first to last, around (195, 372).
        RecordingDraw mover;
        Particles::moveParticlesToTextPosition(particles, screen, mover.draw());
        QCOMPARE(mover.ranges.size(), 400);
        for (int i = 0; i < 200; ++i) {
            QCOMPARE(mover.ranges.at(2 * i), qMakePair(-50.0, 50.0));
            QCOMPARE(mover.ranges.at(2 * i + 1), qMakePair(-50.0, 50.0));
            // Two draws per dot against a cycle of three fractions shifts the pairing: dot 0 gets
            // (-50, 50) and lands on (145, 422), dot 1 gets (-25, -50) and lands on (170, 322).
            QCOMPARE(particles.at(i).position,
                     QPointF(195 + mover.answers.at(2 * i), 372 + mover.answers.at(2 * i + 1)));
        }
    }

    void moveOnAnEmptyListDrawsNothing()
    {
        RecordingDraw recorder;
        QList<Particle> particles;
        Particles::moveParticlesToTextPosition(particles, QSizeF(390, 844), recorder.draw());
        QVERIFY(particles.isEmpty());
        QVERIFY(recorder.ranges.isEmpty());
    }

    void uniformClosedCoversTheWholeRange_data()
    {
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        QTest::newRow("diameter") << 1.0 << 3.0;
        QTest::newRow("scatter") << -50.0 << 50.0;
        QTest::newRow("width") << 0.0 << 390.0;
        QTest::newRow("empty range") << 7.0 << 7.0;
    }
    void uniformClosedCoversTheWholeRange()
    {
        QFETCH(double, low);
        QFETCH(double, high);
        // The fixed seed repeats the same sequence on every run, so the statistical checks below
        // cannot fail at random.
        QRandomGenerator generator(20240115);
        // Each extreme starts at the opposite end, so the first value drawn replaces it.
        double lowest = high, highest = low, sum = 0;
        constexpr int n = 20000;
        for (int i = 0; i < n; ++i) {
            const double v = Particles::uniformClosed(generator, low, high);
            QVERIFY(v >= low && v <= high);
            lowest = std::min(lowest, v);
            highest = std::max(highest, v);
            sum += v;
        }
        const double span = high - low;
        // About 20 of the 20000 draws should fall in the outermost thousandth at each end; for 1
        // to 3 the lowest must be at most 1.002. An empty range has span 0, so every bound here
        // becomes exact.
        QVERIFY(lowest <= low + span * 0.001);
        QVERIFY(highest >= high - span * 0.001);
        QVERIFY(qAbs(sum / n - (low + high) / 2) <= span * 0.02);
    }

private:
    std::unique_ptr<TemporaryDefaults> m_defaults;
};

QTEST_GUILESS_MAIN(TestParticle)
#include "tst_particle.moc"
