// The shared effects (glow, pulsing dot, spinner) take part in their clocks
// only while they are on screen: not on a hidden tab, not in a hidden or
// minimised window. Offscreen; the real minimise runs in test_window_states.
#include "ui/shared/glow_background.h"
#include "ui/shared/on_screen.h"
#include "ui/shared/pulsing_dot.h"
#include "ui/shared/repeating_clock.h"

#include <QtQml/qqml.h>
#include <QtQml/qqmlextensionplugin.h>
#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>

Q_IMPORT_QML_PLUGIN(OlvaniFMPlugin)

using namespace olvani;

namespace {

// Two tabs of a stack, each with a glow, a dot and a spinner.
constexpr char kTabs[] = R"(
import QtQuick
import QtQuick.Layouts
import de.olvani.OlvaniFM
StackLayout {
    anchors.fill: parent
    Repeater {
        model: 2
        AnimatedGlowBackground {
            required property int index
            objectName: "glow" + index
            PulsingDot { objectName: "dot" + index }
            Spinner { objectName: "spinner" + index }
        }
    }
}
)";

}  // namespace

class TestEffectsOnScreen : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void hiddenTabLeavesTheClocks();
    void hiddenOrMinimisedWindowStopsEveryTick_data();
    void hiddenOrMinimisedWindowStopsEveryTick();
    void coveredItemHoldsTheEffectsInside();
    void clocksOfDifferentRatesShareTheirFrames();
    void heldClockStandsStillAndGoesOnFromThere();
    void sharedTimerWakesOnlyAsOftenAsTheClocksNeed();

private:
    template <typename T = QQuickItem>
    T* find(const QString& name) {
        for (QQuickItem* tab : _tabs->childItems()) {
            if (tab->objectName() == name) return qobject_cast<T*>(tab);
            for (QQuickItem* child : tab->childItems())
                if (child->objectName() == name) return qobject_cast<T*>(child);
        }
        return nullptr;
    }
    bool spinning(const QString& spinner) {
        QObject* clock = find(spinner)->findChild<QObject*>(u"spin"_qs);
        return clock && clock->property("ticking").toBool();
    }
    // Which of the two tabs' effects run, as "glow dot spinner" per tab.
    QString running(int tab) {
        const QString n = QString::number(tab);
        return QStringLiteral("%1 %2 %3")
            .arg(find<AnimatedGlowBackground>(u"glow"_qs + n)->running())
            .arg(find<PulsingDot>(u"dot"_qs + n)->running())
            .arg(spinning(u"spinner"_qs + n));
    }

    std::unique_ptr<QQmlEngine> _engine;
    std::unique_ptr<QQuickWindow> _window;
    QQuickItem* _tabs = nullptr;
};

void TestEffectsOnScreen::init() {
    _engine = std::make_unique<QQmlEngine>();
    _engine->addImportPath(u"qrc:/"_qs);
    _window = std::make_unique<QQuickWindow>();
    _window->resize(400, 300);
    QQmlComponent component(_engine.get());
    component.setData(kTabs, QUrl(u"qrc:/test/Tabs.qml"_qs));
    _tabs = qobject_cast<QQuickItem*>(component.create());
    QVERIFY2(_tabs, qPrintable(component.errorString()));
    _tabs->setParent(_window->contentItem());
    _tabs->setParentItem(_window->contentItem());
    _window->show();
    QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
}

void TestEffectsOnScreen::cleanup() {
    _window.reset();
    _engine.reset();
    QCOMPARE(AnimatedGlowBackground::clock()->users(), 0);
    QCOMPARE(PulsingDot::clock()->users(), 0);
}

void TestEffectsOnScreen::hiddenTabLeavesTheClocks() {
    QCOMPARE(running(0), u"1 1 1"_qs);
    QCOMPARE(running(1), u"0 0 0"_qs);
    QCOMPARE(AnimatedGlowBackground::clock()->users(), 1);
    QCOMPARE(PulsingDot::clock()->users(), 1);

    // The hidden tab's dot keeps its phase while the shown one pulses.
    auto* hiddenDot = find<PulsingDot>(u"dot1"_qs);
    auto* shownDot = find<PulsingDot>(u"dot0"_qs);
    const double frozen = hiddenDot->v();
    QSignalSpy pulses(shownDot, &PulsingDot::vChanged);
    QTRY_VERIFY(pulses.count() >= 3);
    QCOMPARE(hiddenDot->v(), frozen);

    _tabs->setProperty("currentIndex", 1);
    QCOMPARE(running(0), u"0 0 0"_qs);
    QCOMPARE(running(1), u"1 1 1"_qs);
    QCOMPARE(AnimatedGlowBackground::clock()->users(), 1);
    QCOMPARE(PulsingDot::clock()->users(), 1);
    QTRY_VERIFY(hiddenDot->v() != frozen);
}

void TestEffectsOnScreen::hiddenOrMinimisedWindowStopsEveryTick_data() {
    QTest::addColumn<bool>("minimise");
    QTest::newRow("hidden") << false;
    QTest::newRow("minimised") << true;
}

void TestEffectsOnScreen::hiddenOrMinimisedWindowStopsEveryTick() {
    QFETCH(bool, minimise);
    QVERIFY(RepeatingClock::beating());
    if (minimise)
        _window->showMinimized();
    else
        _window->hide();
    QTRY_COMPARE(running(0), u"0 0 0"_qs);
    QCOMPARE(AnimatedGlowBackground::clock()->users(), 0);
    QCOMPARE(PulsingDot::clock()->users(), 0);
    QVERIFY(!RepeatingClock::beating());
    QSignalSpy glowTicks(AnimatedGlowBackground::clock(), &RepeatingClock::tick);
    QSignalSpy pulseTicks(PulsingDot::clock(), &RepeatingClock::tick);
    QTest::qWait(600);
    QCOMPARE(glowTicks.count() + pulseTicks.count(), 0);

    _window->showNormal();
    QTRY_COMPARE(running(0), u"1 1 1"_qs);
    QCOMPARE(running(1), u"0 0 0"_qs);
    QTRY_VERIFY(pulseTicks.count() > 0);
    QTRY_VERIFY(glowTicks.count() > 0);
}

// The tab dimmed below a modal sheet: still visible, its effects hold still
// and leave their clocks; uncovered they go on.
void TestEffectsOnScreen::coveredItemHoldsTheEffectsInside() {
    auto* cover = qobject_cast<OnScreen*>(qmlAttachedPropertiesObject<OnScreen>(_tabs, true));
    cover->setCovered(true);
    QVERIFY(find(u"glow0"_qs)->isVisible());
    QCOMPARE(running(0), u"0 0 0"_qs);
    QCOMPARE(AnimatedGlowBackground::clock()->users(), 0);
    QCOMPARE(PulsingDot::clock()->users(), 0);
    cover->setCovered(false);
    QCOMPARE(running(0), u"1 1 1"_qs);
    QCOMPARE(running(1), u"0 0 0"_qs);
}

// A clock attached a beat after another of a longer interval still ticks in
// the other's beats: each tick would otherwise cost a frame of its own.
void TestEffectsOnScreen::clocksOfDifferentRatesShareTheirFrames() {
    RepeatingClock every100(1000, 100), every500(1000, 500);
    QElapsedTimer since;
    since.start();
    QList<qint64> fast, slow;
    connect(&every100, &RepeatingClock::tick, this, [&] { fast << since.nsecsElapsed(); });
    connect(&every500, &RepeatingClock::tick, this, [&] { slow << since.nsecsElapsed(); });
    every500.attach();
    QTest::qWait(RepeatingClock::beatMs + 10);
    every100.attach();
    QTRY_VERIFY_WITH_TIMEOUT(slow.size() >= 3 && fast.size() >= 10, 5000);
    every100.detach();
    every500.detach();
    // Ticks of one beat come from one timeout, microseconds apart; beats lie
    // 50 ms apart.
    for (qint64 t : slow) {
        if (t < fast.first()) continue;
        const bool together = std::any_of(fast.begin(), fast.end(), [t](qint64 f) {
            return std::abs(f - t) < 5'000'000;
        });
        QVERIFY2(together, "a 500 ms tick fell into a beat of its own");
    }
}

namespace {
// Counts the timeouts of the precise timers (the effects' shared beat is one).
class PreciseWakes : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Timer)
            if (auto* timer = qobject_cast<QTimer*>(watched);
                timer && timer->timerType() == Qt::PreciseTimer)
                ++count;
        return false;
    }
};
}  // namespace

// The shared timer wakes the app only as often as the clocks attached need: a spinner's
// 50 ms every 50 ms, the glow's 1 s and the dots' 200 ms every 200 ms, not every 50 ms
// for clocks that tick on every fourth beat at most. Each clock still ticks at its rate.
void TestEffectsOnScreen::sharedTimerWakesOnlyAsOftenAsTheClocksNeed() {
    PreciseWakes wakes;
    qApp->installEventFilter(&wakes);
    auto wakesIn = [&](int ms) {
        wakes.count = 0;
        QTest::qWait(ms);
        return wakes.count;
    };
    QVERIFY(spinning(u"spinner0"_qs));
    QCOMPARE(RepeatingClock::wakeMs(), 50);
    QVERIFY2(wakesIn(1000) >= 15, "the spinner's 20 steps a second");

    find(u"spinner0"_qs)->setProperty("running", false);
    QCOMPARE(RepeatingClock::wakeMs(), 200);
    QSignalSpy glowTicks(AnimatedGlowBackground::clock(), &RepeatingClock::tick);
    QSignalSpy pulseTicks(PulsingDot::clock(), &RepeatingClock::tick);
    const int slow = wakesIn(2100);
    qApp->removeEventFilter(&wakes);
    QVERIFY2(slow >= 8 && slow <= 12, qPrintable(QString::number(slow)));
    QVERIFY2(pulseTicks.count() >= 8 && pulseTicks.count() <= 11,
             qPrintable(QString::number(pulseTicks.count())));
    QVERIFY2(glowTicks.count() >= 1 && glowTicks.count() <= 3,
             qPrintable(QString::number(glowTicks.count())));

    // A clock of an interval that is no multiple of the others' (300 ms beside 200 ms)
    // brings the wake down to their common divisor and still ticks every 300 ms.
    RepeatingClock odd(10'000, 300);
    QSignalSpy oddTicks(&odd, &RepeatingClock::tick);
    odd.attach();
    QCOMPARE(RepeatingClock::wakeMs(), 100);
    QTest::qWait(1250);
    odd.detach();
    QVERIFY2(oddTicks.count() >= 3 && oddTicks.count() <= 5,
             qPrintable(QString::number(oddTicks.count())));
    QCOMPARE(RepeatingClock::wakeMs(), 200);
}

QTEST_MAIN(TestEffectsOnScreen)
// A held clock (the glow while the list scrolls) neither ticks nor moves on, and
// after the release it goes on from the value it stood at, not from the wall clock.
void TestEffectsOnScreen::heldClockStandsStillAndGoesOnFromThere() {
    RepeatingClock clock(10'000, RepeatingClock::beatMs);
    clock.attach();
    QSignalSpy ticks(&clock, &RepeatingClock::tick);
    QTRY_VERIFY(ticks.count() > 0);
    clock.hold();
    clock.hold();  // two holders: the first release does not end the hold
    const double stood = clock.value();
    ticks.clear();
    QTest::qWait(400);
    clock.release();
    QTest::qWait(200);
    QCOMPARE(ticks.count(), 0);
    QCOMPARE(clock.value(), stood);
    clock.release();
    QTRY_VERIFY(ticks.count() > 0);
    // 600 ms held: on the wall clock the value would be 0.06 further.
    const double after = ticks.last().at(0).toDouble();
    QVERIFY2(after >= stood && after - stood < 0.03, qPrintable(QString::number(after - stood)));
    clock.detach();

    // The glow's property holds the glow's shared clock, and lets go of it when it goes.
    auto* glow = find<AnimatedGlowBackground>(u"glow0"_qs);
    glow->setHeld(true);
    QVERIFY(AnimatedGlowBackground::clock()->held());
    _window.reset();
    QVERIFY(!AnimatedGlowBackground::clock()->held());
}

#include "test_effects_on_screen.moc"
