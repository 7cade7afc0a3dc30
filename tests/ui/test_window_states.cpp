// The main shell in a real window under a private X server with a window
// manager: the focus moved to another client, the window minimised and
// restored with xdotool. Status polls are counted at the loopback server.
// No renderer is forced: the default (hardware) path runs, the frosted
// navigation bar's blur included.
#include "playback/app_lifecycle.h"
#include "playback/audio_session.h"
#include "ui/main_shell_state.h"
#include "ui/shared/glow_background.h"
#include "ui/shared/pulsing_dot.h"
#include "ui/shared/repeating_clock.h"
#include "ui_fixture.h"
#include "x_session.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QGuiApplication>
#include <QProcess>
#include <QSignalSpy>

Q_IMPORT_QML_PLUGIN(OlvaniFMPlugin)

#define LOAD(period)                                  \
    do {                                              \
        const QString error = load(period);           \
        QVERIFY2(error.isEmpty(), qPrintable(error)); \
    } while (false)

using namespace olvani;
using namespace olvani::testing;
using namespace std::chrono_literals;

class TestWindowStates : public QObject {
    Q_OBJECT
public:
    explicit TestWindowStates(const test::XSession& x) : _x(x) {}

private slots:
    void initTestCase();
    void cleanup();

    void focusElsewhereKeepsPolling();
    void minimisedWhileIdlePausesAndRestoreDoesOnePoll();
    void minimisedWhilePlayingKeepsPollingUntilPlaybackStops();
    void interruptedPlaybackResumesWhenTheWindowReturns();
    void minimisedWindowStopsItsEffects();
    void frostedBarSamplesItsOwnRect();

private:
    // Loads the shell into a real window and waits for its station cards and
    // the first poll; what went wrong, if anything.
    QString load(std::chrono::milliseconds pollPeriod, QSize size = {900, 640});
    int polls() { return fx->server.hits(statusesPath); }
    static bool xdotool(const QStringList& args) {
        return QProcess::execute(QStringLiteral("xdotool"), args) == 0;
    }
    bool minimise() {
        return xdotool({QStringLiteral("windowminimize"), QStringLiteral("--sync"), ourId()}) &&
               QTest::qWaitFor([&] { return fx->window->visibility() == QWindow::Minimized; });
    }
    // As a click on the task bar: activating a minimised window restores it.
    bool restore() {
        return xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), ourId()}) &&
               QTest::qWaitFor([&] { return fx->window->visibility() == QWindow::Windowed; });
    }
    QString ourId() const { return QString::number(fx->window->winId()); }
    bool playPop() {
        const std::optional<Station> pop = fx->service->stationById(u"pop"_qs);
        if (!pop) return false;
        fx->handler->playStation(*pop);
        return QTest::qWaitFor([&] { return fx->handler->player()->playing(); }, 30'000);
    }
    // No poll for `ms` milliseconds (several poll periods).
    bool noPollFor(int ms) {
        const int before = polls();
        QTest::qWait(ms);
        return polls() == before;
    }

    const test::XSession& _x;
    std::optional<UiFixture> fx;
    QQuickItem* _shell = nullptr;
};

void TestWindowStates::initTestCase() {
    if (_x.xvfbMissing())
        QSKIP(qPrintable(_x.error() + u": no X server for real window states"_qs));
    QVERIFY2(_x.error().isEmpty(), qPrintable(_x.error()));
    QCOMPARE(QGuiApplication::platformName(), u"xcb"_qs);
    QVERIFY2(!QStandardPaths::findExecutable(u"xdotool"_qs).isEmpty(), "xdotool is not installed");
    AudioPlayer::initBackend();
}

QString TestWindowStates::load(std::chrono::milliseconds pollPeriod, QSize size) {
    fx.emplace();
    if (!fx->setUp()) return u"the loopback servers did not start"_qs;
    LiveRadioConfig config;
    config.apiBaseUrl = fx->server.baseUrl();
    config.streamBaseUrl = fx->server.baseUrl();
    // The loopback server answers on this thread, between frames of the real renderer.
    config.stationsTimeout = config.scheduleTimeout = config.statusesTimeout = 10s;
    config.pollPeriod = pollPeriod;
    fx->makeService(config);
    _shell = fx->load("import de.olvani.OlvaniFM\nMainShell {}\n", size);
    if (!_shell) return u"the shell did not load"_qs;
    // Generous: the first window also compiles the views and starts the renderer.
    if (!QTest::qWaitForWindowExposed(fx->window.get(), 30'000)) return u"not exposed"_qs;
    fx->window->requestActivate();
    if (!QTest::qWaitForWindowActive(fx->window.get(), 30'000)) return u"not activated"_qs;
    if (!fx->waitFor([this] { return UiFixture::find(_shell, u"card_pop"_qs); }, 30'000))
        return u"no station cards"_qs;
    if (!fx->waitFor([this] { return polls() >= 1; }, 30'000)) return u"no first poll"_qs;
    return {};
}

void TestWindowStates::cleanup() {
    if (fx) fx->tearDown();
    fx.reset();
}

void TestWindowStates::focusElsewhereKeepsPolling() {
    LOAD(300ms);
    test::OtherClientWindow other;
    QVERIFY(xdotool({u"windowactivate"_qs, u"--sync"_qs, QString::number(other.id())}));
    QTRY_VERIFY(!fx->window->isActive());
    // What Qt reports for a visible window without the focus ...
    QCOMPARE(QGuiApplication::applicationState(), Qt::ApplicationInactive);
    // ... is still the foreground on the desktop.
    QCOMPARE(AppLifecycle::instance()->state(), AppLifecycleState::resumed);
    const int before = polls();
    QTRY_VERIFY_WITH_TIMEOUT(polls() >= before + 3, 5000);
    QVERIFY(!fx->service->pollingPaused());
}

void TestWindowStates::minimisedWhileIdlePausesAndRestoreDoesOnePoll() {
    LOAD(1h);  // only the immediate poll of a resume can come
    LiveRadioService* service = fx->service;
    QVERIFY(minimise());
    QTRY_COMPARE(AppLifecycle::instance()->state(), AppLifecycleState::hidden);
    QVERIFY(service->pollingPaused());
    QVERIFY(!service->pollTimerActive());

    const int before = polls();
    QVERIFY(restore());
    QCOMPARE(AppLifecycle::instance()->state(), AppLifecycleState::resumed);
    QVERIFY(!service->pollingPaused());
    QTRY_COMPARE(polls(), before + 1);
    QTest::qWait(300);
    QCOMPARE(polls(), before + 1);
}

void TestWindowStates::minimisedWhilePlayingKeepsPollingUntilPlaybackStops() {
    LOAD(300ms);
    QVERIFY(playPop());
    QVERIFY(minimise());
    QTRY_COMPARE(AppLifecycle::instance()->state(), AppLifecycleState::hidden);
    int before = polls();
    QTRY_VERIFY_WITH_TIMEOUT(polls() >= before + 3, 5000);  // media controls stay current

    // Stopped from the desktop's media controls while minimised: polling pauses.
    fx->handler->stop();
    QTRY_VERIFY(fx->service->pollingPaused());
    QVERIFY(noPollFor(1200));

    before = polls();
    QVERIFY(restore());
    QTRY_VERIFY(polls() >= before + 1);
    QVERIFY(!fx->service->pollingPaused());
}

void TestWindowStates::interruptedPlaybackResumesWhenTheWindowReturns() {
    LOAD(1h);
    QVERIFY(playPop());
    AudioSession::instance()->raiseInterruption({true, AudioInterruptionType::pause});
    QTRY_VERIFY(!fx->handler->player()->playing());
    QVERIFY(fx->handler->resumePending());

    // Focus away and back is no return to the foreground.
    QSignalSpy states(AppLifecycle::instance(), &AppLifecycle::stateChanged);
    {
        test::OtherClientWindow other;
        QVERIFY(xdotool({u"windowactivate"_qs, u"--sync"_qs, QString::number(other.id())}));
        QTRY_VERIFY(!fx->window->isActive());
        QVERIFY(xdotool({u"windowactivate"_qs, u"--sync"_qs, ourId()}));
        QTRY_VERIFY(fx->window->isActive());
    }
    QTest::qWait(200);
    QCOMPARE(states.count(), 0);
    QVERIFY(fx->handler->resumePending());
    QVERIFY(!fx->handler->player()->playing());

    // Minimised and restored: the handler resumes the interrupted stream.
    QVERIFY(minimise());
    QVERIFY(restore());
    QTRY_VERIFY(!fx->handler->resumePending());
    QTRY_VERIFY_WITH_TIMEOUT(fx->handler->player()->playing(), 10'000);
}

void TestWindowStates::minimisedWindowStopsItsEffects() {
    LOAD(1h);
    RepeatingClock* glow = AnimatedGlowBackground::clock();
    RepeatingClock* pulse = PulsingDot::clock();
    QVERIFY(glow->users() > 0);
    QTRY_VERIFY(pulse->users() > 0);  // the live badge of the pop card, once its status is in

    QVERIFY(minimise());
    QTRY_COMPARE(glow->users(), 0);
    QCOMPARE(pulse->users(), 0);
    QVERIFY(!RepeatingClock::beating());
    QSignalSpy glowTicks(glow, &RepeatingClock::tick);
    QSignalSpy pulseTicks(pulse, &RepeatingClock::tick);
    QSignalSpy frames(fx->window.get(), &QQuickWindow::frameSwapped);
    QTest::qWait(1000);
    QCOMPARE(glowTicks.count(), 0);
    QCOMPARE(pulseTicks.count(), 0);
    QCOMPARE(frames.count(), 0);

    QVERIFY(restore());
    QTRY_VERIFY(glow->users() > 0);
    QTRY_VERIFY(pulse->users() > 0);
    QTRY_VERIFY(pulseTicks.count() > 0);
    QTRY_VERIFY(glowTicks.count() > 0);
    QTRY_VERIFY(frames.count() > 0);
}

void TestWindowStates::frostedBarSamplesItsOwnRect() {
    LOAD(1h);
    auto* nav = UiFixture::find(_shell, u"glassNavBar"_qs);
    QVERIFY(nav);
    auto barRect = [&] {
        return QRectF(0, _shell->height() - nav->height(), _shell->width(), nav->height());
    };
    // The hardware path loads the blur; its copy of the content must be the
    // part behind the bar, after the first layout and after a resize.
    auto* copy = UiFixture::find<QQuickItem>(_shell, u"blurCopy"_qs);
    QVERIFY2(copy, "the frosted blur is loaded on the hardware path");
    for (QSize size : {QSize(900, 640), QSize(700, 520)}) {
        fx->resize(_shell, size);
        QTRY_COMPARE(copy->property("sourceRect").toRectF(), barRect());
        QCOMPARE(nav->property("blurRect").toRectF(), barRect());
        QCOMPARE(barRect().top(), size.height() - 70.0);
    }
}

int main(int argc, char** argv) {
    test::XSession x;
    const bool haveX = x.start();
    qputenv("QT_QPA_PLATFORM", haveX ? "xcb" : "offscreen");
    // The frosted bar's blur exists on the hardware path only: this test renders
    // through OpenGL whatever renderer the test run chose for the others.
    qunsetenv("QT_QUICK_BACKEND");
    qputenv("QSG_RHI_BACKEND", "opengl");
    QGuiApplication app(argc, argv);
    TestWindowStates test(x);
    return QTest::qExec(&test, argc, argv);
}

#include "test_window_states.moc"
