// The friction and spring simulations against their equations of motion, and
// the dial's drag, fling and snap driven frame by frame by a fake clock.
#include "core/dial_motion.h"
#include "core/physics.h"

#include <QTest>

#include <cmath>

using namespace olvani;

namespace {

// About 60 frames per second.
constexpr qint64 frameMs = 16;

// Stations with the ids "s0", "s1" and so on and no frequency: the dial places them itself, one at
// 96.5, three at 88.6, 96.5 and 104.4.
QList<TunerStation> entries(int n) {
    QList<TunerStation> out;
    for (int i = 0; i < n; ++i) {
        TunerStation s;
        s.id = QStringLiteral("s%1").arg(i);
        s.available = true;
        out.append(s);
    }
    return out;
}

// A dial with its motion on a fake clock, and the feedback collected per frame.
struct Rig {
    // The clock reads this object's `now`, so a Rig must not be copied: the copy's motion would
    // follow the first one's time.
    explicit Rig(int stations) : dial(entries(stations)), motion(dial, [this] { return now; }) {
        motion.setPxPerMHz(100);
    }
    // Ticks until the motion rests; returns the frames' changes.
    QList<FreqChange> run(qint64 limitMs = 20000) {
        // The limit keeps a motion that never rests from hanging the test: 20000 ms are 1250
        // frames.
        QList<FreqChange> frames;
        const qint64 until = now + limitMs;
        while (motion.running() && now < until) {
            now += frameMs;
            frames.append(motion.tick());
        }
        return frames;
    }
    // Drags the dial by whole MHz steps to `freq` (finger left raises it).
    void dragTo(double freq) {
        // One update carries the whole distance: from 96.5 to 96.1 it is 0.4 × 100 = 40 px to the
        // right. The finger stays down, so the test must call dragEnd() to release it.
        motion.dragStart();
        motion.dragUpdate(-(freq - dial.freq()) * motion.pxPerMHz());
    }

    // Members are built in this order: the motion needs the dial and the clock value, so it comes
    // last.
    qint64 now = 1000;
    TunerDial dial;
    DialMotion motion;
};

}  // namespace

class TestDialMotion : public QObject {
    Q_OBJECT
private slots:
    void frictionClosedForm_data() {
        QTest::addColumn<double>("v0");
        QTest::newRow("slow fling up") << 0.35;
        QTest::newRow("fast fling down") << -12.0;
    }
    // Checks position, velocity and end point against x(t) = x0 + v0·(d^t − 1) / ln d, for a fling
    // in either direction.
    void frictionClosedForm() {
        QFETCH(double, v0);
        const double drag = 0.22, x0 = 96.0;
        const FrictionSimulation sim(drag, x0, v0);
        for (double t : {0.0, 0.25, 1.0, 2.5}) {
            QVERIFY(qFuzzyCompare(sim.x(t), x0 + v0 * (std::pow(drag, t) - 1) / std::log(drag)));
            // The velocity falls to 0.22 of itself per second.
            QVERIFY(qFuzzyCompare(sim.dx(t + 1), drag * sim.dx(t)));
            // Near 96 a double is exact to about 1e-14; divided by the 2e-6 step that is about
            // 1e-8, well inside the 1e-6 allowed.
            const double h = 1e-6;  // dx is the derivative of x
            QVERIFY(std::fabs((sim.x(t + h) - sim.x(t - h)) / (2 * h) - sim.dx(t)) < 1e-6);
        }
        // With time d^t goes to 0, which leaves x0 − v0 / ln d: for 0.35 that is 96 + 0.35 /
        // 1.514, about 96.23.
        QVERIFY(qFuzzyCompare(sim.finalX(), x0 - v0 / std::log(drag)));
        // Done once slower than 0.001 per second.
        const double doneAt = std::log(0.001 / std::fabs(v0)) / std::log(drag);
        // Solves |v0|·d^t = 0.001, about 3.87 s for 0.35. The 10 ms on each side keep rounding at
        // the exact limit from deciding the test.
        QVERIFY(!sim.isDone(doneAt - 0.01));
        QVERIFY(sim.isDone(doneAt + 0.01));
    }

    void springClosedForm_data() {
        QTest::addColumn<double>("mass");
        QTest::addColumn<double>("stiffness");
        QTest::addColumn<double>("damping");
        QTest::addColumn<double>("v0");
        // The sign of c² − 4mk picks the form of the solution, and the rows cover all three: 676 −
        // 960 = −284, 400 − 400 = 0 and 1600 − 400 = 1200.
        QTest::newRow("the tuner's snap (under-damped)") << 1.0 << 240.0 << 26.0 << 0.0;
        QTest::newRow("critically damped") << 1.0 << 100.0 << 20.0 << 1.0;
        QTest::newRow("over-damped") << 1.0 << 100.0 << 40.0 << -2.0;
    }
    void springClosedForm() {
        QFETCH(double, mass);
        QFETCH(double, stiffness);
        QFETCH(double, damping);
        QFETCH(double, v0);
        const double start = 96.1, end = 96.5;
        const SpringSimulation sim({mass, stiffness, damping}, start, end, v0);
        QVERIFY(qFuzzyCompare(sim.x(0), start));
        // An absolute bound, because qFuzzyCompare() is relative and of no use against the 0 of
        // the first row.
        QVERIFY(std::fabs(sim.dx(0) - v0) < 1e-12);
        // x and dx satisfy m·x'' + c·x' + k·(x − end) = 0 at every time.
        const double h = 1e-5;
        for (double t : {0.01, 0.05, 0.1, 0.2, 0.4}) {
            // Both derivatives are taken numerically, so the check holds for any damping without
            // repeating the solution's formula.
            const double dxNum = (sim.x(t + h) - sim.x(t - h)) / (2 * h);
            QVERIFY2(std::fabs(dxNum - sim.dx(t)) < 1e-6, qPrintable(QString::number(t)));
            const double ddx = (sim.dx(t + h) - sim.dx(t - h)) / (2 * h);
            const double residual = mass * ddx + damping * sim.dx(t) + stiffness * (sim.x(t) - end);
            QVERIFY2(std::fabs(residual) < 1e-4, qPrintable(QString::number(residual)));
        }
        QVERIFY(!sim.isDone(0));
        // The over-damped row is the slowest: its slow part decays at about 2.68/s, which leaves
        // some 0.00016 of the way after 3 s.
        QVERIFY(sim.isDone(3.0));
        QVERIFY(std::fabs(sim.x(3.0) - end) < 1e-3);
    }

    void tunerSpringOvershootsSlightly() {
        // m 1, k 240, c 26: decay 13/s, frequency √284 / 2 rad/s.
        const SpringSimulation sim({1, 240, 26}, 96.1, 96.5, 0);
        const double w = std::sqrt(284.0) / 2;
        const double t = 0.2;
        // The start fixes both factors: −0.4 is the distance from the end, and a speed of 0
        // requires the sine's factor to be −13 · 0.4 / w.
        const double expected =
            96.5 + std::exp(-13 * t) * (-0.4 * std::cos(w * t) + (-13 * 0.4 / w) * std::sin(w * t));
        QVERIFY(qFuzzyCompare(sim.x(t), expected));
        double peak = 0;
        for (double s = 0; s < 1; s += 0.001) peak = std::max(peak, sim.x(s));
        // The first peak comes at π / w, about 0.37 s, and overshoots by e^(−13π / w), about 0.8 %
        // of 0.4, or 0.003.
        QVERIFY(peak > 96.5 && peak < 96.5 + 0.004);  // under 1 % of the way
    }

    void releaseBelowStationSnapsAndLocksDuringSpring() {
        Rig rig(1);  // one station at 96.5
        // 0.4 from the station: near enough to snap on release, too far to be locked yet.
        rig.dragTo(96.1);
        QCOMPARE(rig.dial.freq(), 96.1);
        QVERIFY(!rig.dial.lockedId());
        rig.motion.dragEnd(0);
        QCOMPARE(rig.motion.phase(), DialMotion::Phase::snapping);
        QCOMPARE(rig.motion.snapTarget(), std::optional<double>(96.5));

        const QList<FreqChange> frames = rig.run();
        int impacts = 0, lockFrame = -1, clicks = 0;
        for (int i = 0; i < frames.size(); ++i) {
            // A bool adds 0 or 1, so this counts the frames with a click.
            clicks += frames[i].click;
            if (frames[i].lightImpact) {
                ++impacts;
                lockFrame = i;
            }
        }
        QCOMPARE(impacts, 1);
        QCOMPARE(clicks, 0);
        // The lock arrives mid-spring, at the first frame within 0.28 MHz.
        QVERIFY(lockFrame > 0 && lockFrame < frames.size() - 1);
        QVERIFY(std::fabs(frames[lockFrame].freq - 96.5) <= 0.28);
        QVERIFY(std::fabs(frames[lockFrame - 1].freq - 96.5) > 0.28);
        QCOMPARE(rig.dial.lockedId(), OptText(QStringLiteral("s0")));
        QVERIFY(std::fabs(rig.dial.freq() - 96.5) < 0.001);
        // Fewer than 50 frames of 16 ms.
        QVERIFY(frames.size() * frameMs < 800);  // settles in well under a second
    }

    void slowReleaseFarFromStationsStays() {
        Rig rig(3);  // 88.6, 96.5, 104.4
        // 0.6 above 96.5, so the release finds no station near enough to snap to.
        rig.dragTo(97.1);
        rig.motion.dragEnd(-20);  // 0.2 MHz/s: no fling
        QCOMPARE(rig.motion.phase(), DialMotion::Phase::idle);
        QCOMPARE(rig.dial.freq(), 97.1);
        QVERIFY(!rig.dial.lockedId());
    }

    void dragAtScaleStartChangesNothing() {
        Rig rig(3);
        rig.dragTo(87.5);
        QCOMPARE(rig.dial.freq(), 87.5);
        // 30 px would be 0.3 MHz lower, but the dial already stands at its lower end, so neither
        // the frequency nor the feedback may change.
        const FreqChange change = rig.motion.dragUpdate(30);  // finger right: lower
        QVERIFY(!change.changed && !change.click && !change.lockChanged);
        QCOMPARE(rig.dial.freq(), 87.5);
    }

    void flingThresholdOnRelease_data() {
        QTest::addColumn<double>("mhzPerSecond");
        QTest::addColumn<DialMotion::Phase>("phase");
        QTest::newRow("0.30: snap") << 0.30 << DialMotion::Phase::snapping;
        QTest::newRow("0.35: fling") << 0.35 << DialMotion::Phase::flinging;
    }
    // 96.2 is 0.3 from the station, so a release too slow to fling snaps instead of resting. The
    // two rows enclose the speed limit without fixing its exact value.
    void flingThresholdOnRelease() {
        QFETCH(double, mhzPerSecond);
        Rig rig(1);
        rig.dragTo(96.2);
        rig.motion.dragEnd(-mhzPerSecond * 100);  // finger left: frequency up
        QTEST(rig.motion.phase(), "phase");
    }

    void flingFollowsFrictionThenSnaps() {
        Rig rig(3);
        rig.dragTo(95.9);
        const qint64 t0 = rig.now;
        // The rest point is 95.9 + 0.5 / 1.514. The release point itself is 0.6 from the station,
        // too far for a snap, so it is the fling that brings the dial within reach.
        rig.motion.dragEnd(-50);  // 0.5 MHz/s up: comes to rest near 96.23
        const FrictionSimulation expected(0.22, 95.9, 0.5);
        QList<DialMotion::Phase> phases;
        while (rig.motion.running()) {
            rig.now += frameMs;
            // Read before the tick, since the tick that ends the fling may already change the
            // phase while its frequency still follows the friction curve.
            const DialMotion::Phase before = rig.motion.phase();
            const FreqChange change = rig.motion.tick();
            if (before == DialMotion::Phase::flinging)
                QVERIFY(qFuzzyCompare(change.freq, expected.x((rig.now - t0) / 1000.0)));
            // Notes a phase only when it changes, so the list shows the order and not the number
            // of frames.
            if (phases.isEmpty() || phases.last() != rig.motion.phase())
                phases.append(rig.motion.phase());
        }
        QCOMPARE(phases,
                 (QList<DialMotion::Phase>{DialMotion::Phase::flinging, DialMotion::Phase::snapping,
                                           DialMotion::Phase::idle}));
        QVERIFY(std::fabs(rig.dial.freq() - 96.5) < 0.001);
    }

    void flingClampsAtScaleEndThenSnapsToGhost() {
        Rig rig(3);
        rig.dragTo(106.0);
        // Without the clamp the fling would run to about 106 + 10 / 1.514 = 112.6.
        rig.motion.dragEnd(-1000);  // 10 MHz/s up: far past 108
        rig.run();
        QVERIFY(std::fabs(rig.dial.freq() - 107.9) < 0.001);
        QVERIFY(rig.dial.onGhost());
    }

    void dragDuringFlingStopsIt() {
        Rig rig(3);
        rig.dragTo(96.0);
        rig.motion.dragEnd(-50);
        // Five frames are 80 ms, in which the speed falls only from 0.5 to about 0.44 MHz/s, so
        // the fling is still under way when the finger lands.
        for (int i = 0; i < 5; ++i) {
            rig.now += frameMs;
            rig.motion.tick();
        }
        rig.motion.dragStart();
        const double held = rig.dial.freq();
        QCOMPARE(rig.motion.phase(), DialMotion::Phase::idle);
        // While the finger holds the dial nothing moves it but the finger.
        rig.now += 200;
        // A tick during the hold must not catch up on the 200 ms that have passed.
        QCOMPARE(rig.motion.tick().changed, false);
        QCOMPARE(rig.dial.freq(), held);
        rig.motion.dragEnd(0);  // the release snaps
        QCOMPARE(rig.motion.phase(), DialMotion::Phase::snapping);
    }

    void closingStopsWithoutSnap() {
        Rig rig(3);
        rig.dragTo(95.9);
        rig.motion.dragEnd(-50);
        // A fling that runs out near a station goes on to snap; a stop must leave nothing running.
        rig.motion.stop();
        QVERIFY(!rig.motion.running());
    }

    void keyboardSteps() {
        Rig rig(1);  // at 96.5
        QCOMPARE(rig.motion.step(0.1).freq, 96.6);
        QVERIFY(!rig.motion.running());  // no snap back to the station
        rig.dragTo(99.96);
        const FreqChange change = rig.motion.step(0.1);
        // 99.96 + 0.1 is 100.06, yet 100.1 is expected: a step ends on a whole tenth.
        QCOMPARE(change.freq, 100.1);
        QVERIFY(change.click);
    }
};

// Runs on a QCoreApplication, so the test needs no display; time comes from the fake clock alone.
QTEST_GUILESS_MAIN(TestDialMotion)
#include "test_dial_motion.moc"
