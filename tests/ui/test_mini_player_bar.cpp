// The mini player offscreen: texts, play/pause with its PlayState mapping, mute.
#include "session/play_state.h"
#include "ui/radio/mini_player_bar_state.h"
#include "ui_fixture.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QSignalSpy>

#include <algorithm>
#include <cmath>

// Tests the bar's state object together with the QML that shows it. load() makes the service and
// the bar but does not start the service, so a test can first script the server's answers and then
// call start(). Clicks go through the window, and the outcome is compared in up to three places:
// the state object, the playback handler and the visible items. The state mapping is checked on
// its own as a pure function.
Q_IMPORT_QML_PLUGIN(OlvaniFMPlugin)

using namespace olvani;
using namespace olvani::testing;

// Lets these enums be stored in a QVariant, which the test data columns need. The macro has to
// stand outside any namespace.
Q_DECLARE_METATYPE(olvani::ProcessingState)
Q_DECLARE_METATYPE(olvani::PlayState)

class TestMiniPlayerBar : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { AudioPlayer::initBackend(); }
    void init() {
        fx.emplace();
        QVERIFY(fx->setUp());
    }
    // Runs after each test and each data row, also when a check failed, so the next one starts
    // from a new fixture.
    void cleanup() {
        fx->tearDown();
        fx.reset();
    }

    void playerStateMapping_data();
    void playerStateMapping();
    void withoutStationAsksToPickOne();
    void secondLineFollowsTheStatus_data();
    void secondLineFollowsTheStatus();
    void playWhileBufferingPauses();
    void stopShowsIdleAndStaysThere();
    void muteRemembersTheVolume();
    void barsShowThePlayersVolume();
    void volumeIcons_data();
    void volumeIcons();

private:
    MiniPlayerBarState* load();
    void click(const char* name);

    std::optional<UiFixture> fx;
    QQuickItem* _bar = nullptr;
};

// The rows cover the precedence: actual playing comes first, then loading or buffering, and only
// for the remaining states does the wish to play decide.
void TestMiniPlayerBar::playerStateMapping_data() {
    QTest::addColumn<bool>("playing");
    QTest::addColumn<ProcessingState>("processing");
    QTest::addColumn<bool>("want");
    QTest::addColumn<PlayState>("expected");
    using P = ProcessingState;
    using S = PlayState;
    // Sound is already running, so the player's buffering and the missing wish are both overruled.
    QTest::newRow("playing wins") << true << P::buffering << false << S::playing;
    QTest::newRow("loading") << false << P::loading << false << S::buffering;
    QTest::newRow("buffering") << false << P::buffering << false << S::buffering;
    // Wanted but not begun counts as connecting, so the bar reacts to the tap before the player
    // does.
    QTest::newRow("idle, wanted") << false << P::idle << true << S::buffering;
    QTest::newRow("idle") << false << P::idle << false << S::idle;
    QTest::newRow("ready, wanted") << false << P::ready << true << S::buffering;
    QTest::newRow("ready") << false << P::ready << false << S::paused;
    // A stream that has ended shows as paused; only an idle player that is not wanted shows as
    // idle.
    QTest::newRow("completed") << false << P::completed << false << S::paused;
}

void TestMiniPlayerBar::playerStateMapping() {
    QFETCH(bool, playing);
    QFETCH(ProcessingState, processing);
    QFETCH(bool, want);
    QFETCH(PlayState, expected);
    QCOMPARE(toPlayState(PlayerState{playing, processing}, want), expected);
}

// Returns null if the QML could not be loaded, which the callers check. The server's answers may
// still be changed afterwards, up to the call of start().
MiniPlayerBarState* TestMiniPlayerBar::load() {
    fx->makeService();
    _bar = fx->load("import de.olvani.OlvaniFM\nMiniPlayerBar {}\n", {600, 72});
    if (!_bar) return nullptr;
    return qvariant_cast<MiniPlayerBarState*>(_bar->property("barState"));
}

// If the item is missing the test is marked as failed, but QVERIFY leaves only this helper and the
// caller continues.
void TestMiniPlayerBar::click(const char* name) {
    auto* item = UiFixture::find(_bar, QString::fromUtf8(name));
    QVERIFY(item);
    const QPointF p = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(fx->window.get(), Qt::LeftButton, Qt::NoModifier, p.toPoint());
}

void TestMiniPlayerBar::withoutStationAsksToPickOne() {
    // Scripted before start(), which fetches the stations; with none in the list there is nothing
    // the bar could select.
    fx->server.setResponse(stationsPath, ScriptedResponse::json(R"({"stations":[]})"));
    MiniPlayerBarState* bar = load();
    QVERIFY(bar);
    QVERIFY(finish(fx->service->start()));
    QCOMPARE(bar->line1(), QStringLiteral("Olvani FM"));
    QCOMPARE(bar->line2(), QStringLiteral("Wähle einen Sender und hör direkt rein."));

    // The signal is declared in QML and has no C++ member pointer, so the spy needs the string
    // form.
    QSignalSpy sheet(_bar, SIGNAL(nowPlayingRequested()));
    QSignalSpy toasts(ToastQueue::instance(), &ToastQueue::shown);
    click("play");
    // With no station a tap on play gives just the hint; the state checked at the end must remain
    // idle.
    QCOMPARE(toasts.size(), 1);
    QCOMPARE(toasts[0][0].toString(), QStringLiteral("Tippe auf einen Sender, um loszulegen."));
    QTest::mouseClick(fx->window.get(), Qt::LeftButton, Qt::NoModifier, QPoint(150, 36));
    QCOMPARE(sheet.size(), 0);
    QCOMPARE(bar->playState(), PlayState::idle);
}

void TestMiniPlayerBar::secondLineFollowsTheStatus_data() {
    QTest::addColumn<QByteArray>("statuses");
    QTest::addColumn<QString>("line2");
    // The artist comes first, followed by artist and title joined with a dash, so the name appears
    // twice.
    QTest::newRow("artist and title")
        << QByteArray(R"({"pop":{"artist":"Miles","title":"So What"}})")
        << "Miles · Miles – So What";
    QTest::newRow("stream title only")
        << QByteArray(R"({"pop":{"stream_title":"Pop Nonstop"}})") << "Pop Nonstop";
    // The answer holds no entry for the pop station, so its own tagline fills the line.
    QTest::newRow("no status: the tagline") << QByteArray("{}") << "Die Charts. Ohne Werbepause.";
}

void TestMiniPlayerBar::secondLineFollowsTheStatus() {
    QFETCH(QByteArray, statuses);
    fx->server.setResponse(statusesPath, ScriptedResponse::json(statuses));
    MiniPlayerBarState* bar = load();
    QVERIFY(bar);
    QVERIFY(finish(fx->service->start()));
    QCOMPARE(bar->line1(), QStringLiteral("Olvani Pop"));
    // QTEST compares with the named column of the current data row. The next line checks the same
    // text in the QML item, and with it the binding.
    QTEST(bar->line2(), "line2");
    QTEST(UiFixture::find(_bar, QStringLiteral("line2"))->property("text").toString(), "line2");

    // Tapping the bar with a station asks for the now-playing sheet.
    QSignalSpy sheet(_bar, SIGNAL(nowPlayingRequested()));
    // Half the bar's height of 72 and left of the buttons, so the tap reaches the bar itself.
    QTest::mouseClick(fx->window.get(), Qt::LeftButton, Qt::NoModifier, QPoint(150, 36));
    QCOMPARE(sheet.size(), 1);
}

void TestMiniPlayerBar::playWhileBufferingPauses() {
    MiniPlayerBarState* bar = load();
    QVERIFY(bar);
    QVERIFY(finish(fx->service->start()));

    click("play");
    // Read straight after the click, before the event loop can report any sound, so the bar must
    // still be connecting.
    QCOMPARE(bar->playState(), PlayState::buffering);
    QVERIFY(fx->handler->wantPlaying);
    QCOMPARE(bar->line2(), QStringLiteral("Verbinde mit dem Stream …"));
    QCOMPARE(UiFixture::find(_bar, QStringLiteral("line2"))->property("color").value<QColor>(),
             QColor(0xFFFF9800));
    QQuickItem* busy = UiFixture::find(_bar, QStringLiteral("busy"));
    QVERIFY(busy->isVisible());
    // What connecting looks like: a small white progress ring, nothing but the ring.
    const QImage shot = fx->window->grabWindow();
    const QRectF area = busy->mapRectToScene(busy->boundingRect());
    const QPointF centre = area.center();
    // Each white pixel's distance from the centre; in a ring these lie close together.
    QList<double> radii;
    // The directions in which white pixels were found, which tells how far round the ring reaches.
    QSet<int> sectors;  // of 24 around the centre
    for (int y = int(area.top()); y <= int(area.bottom()); ++y) {
        for (int x = int(area.left()); x <= int(area.right()); ++x) {
            const QColor c = shot.pixelColor(x, y);
            // The weakest channel decides, so strong colours are skipped: red 255, green 152, blue
            // 0 has a minimum of 0.
            if (std::min({c.red(), c.green(), c.blue()}) < 200) continue;  // not white
            // Adding 0.5 measures from the middle of the pixel instead of its corner.
            const QPointF d = QPointF(x + 0.5, y + 0.5) - centre;
            radii << std::hypot(d.x(), d.y());
            // Turns the angle from -pi..pi into a sector from 0 to 23. An angle of 0 gives 12;
            // exactly pi gives 24, which the remainder folds back to 0.
            sectors << int((std::atan2(d.y(), d.x()) + M_PI) / (2 * M_PI) * 24) % 24;
        }
    }
    // Also guards the next step, which dereferences the smallest and largest radius and needs a
    // list that is not empty.
    QVERIFY2(radii.size() > 20, "no white indicator while connecting");
    const auto [inner, outer] = std::minmax_element(radii.begin(), radii.end());
    // The spread is the ring's thickness. A filled disc or an icon would have white pixels near
    // the centre too and spread much further.
    QVERIFY2(*outer - *inner <= 4.5,
             qPrintable(QStringLiteral("not a ring: radii %1 to %2").arg(*inner).arg(*outer)));
    // 15 of 24 sectors are 225 degrees, so an arc that is not fully closed passes but a short
    // stroke does not.
    QVERIFY2(sectors.size() >= 15, qPrintable(QString::number(sectors.size())));

    // A second tap while still connecting withdraws the wish to play, and the bar shows paused,
    // not idle.
    click("play");
    QVERIFY(!fx->handler->wantPlaying);
    QCOMPARE(bar->playState(), PlayState::paused);
    QVERIFY(UiFixture::find(_bar, QStringLiteral("playIcon"))->isVisible());
}

void TestMiniPlayerBar::stopShowsIdleAndStaysThere() {
    MiniPlayerBarState* bar = load();
    QVERIFY(bar);
    QVERIFY(finish(fx->service->start()));
    click("play");
    // Waits for real playback, so that stop() is tested on a running stream and not on one still
    // connecting.
    QVERIFY(fx->waitFor([&] { return bar->playState() == PlayState::playing; }));
    QCOMPARE(UiFixture::find(_bar, QStringLiteral("playIcon"))->property("name").toString(),
             QStringLiteral("pause"));

    bar->stop();
    // The bar is idle at once; the player itself may take longer, which the wait below allows for.
    QCOMPARE(bar->playState(), PlayState::idle);
    QVERIFY(!fx->handler->wantPlaying);
    QVERIFY(fx->waitFor(
        [&] { return fx->handler->player()->processingState() == ProcessingState::idle; }));
    // Gives late player events time to arrive; none of them may move the bar out of idle.
    QTest::qWait(100);
    QCOMPARE(bar->playState(), PlayState::idle);
    QCOMPARE(UiFixture::find(_bar, QStringLiteral("playIcon"))->property("name").toString(),
             QStringLiteral("play_arrow"));
}

void TestMiniPlayerBar::muteRemembersTheVolume() {
    MiniPlayerBarState* bar = load();
    QVERIFY(bar);
    // No station is needed: volume and mute work without the service having been started.
    bar->setVolume(0.8);
    click("mute");
    QCOMPARE(bar->volume(), 0.0);
    QCOMPARE(fx->handler->player()->volume(), 0.0);
    // Muting keeps the previous volume here, and the next tap on mute sets it again.
    QCOMPARE(bar->lastVolume(), 0.8);
    QCOMPARE(bar->volumeLevel(), MiniPlayerBarState::VolumeLevel::Muted);
    QCOMPARE(UiFixture::find(_bar, QStringLiteral("mute"))->property("color").value<QColor>(),
             QColor(0xFFFF5252));

    click("mute");
    QCOMPARE(bar->volume(), 0.8);
    QCOMPARE(fx->handler->player()->volume(), 0.8);

    // Zero set by the sheet's slider: unmuting restores what the bar's last mute kept.
    bar->setVolume(0);
    // Setting the volume to 0 must not overwrite the remembered 0.8, or this tap would restore
    // silence.
    click("mute");
    QCOMPARE(bar->volume(), 0.8);
}

// Two bars (the radio tab's and the shell's) and the desktop's media controls
// act on one volume: every bar shows the player's.
void TestMiniPlayerBar::barsShowThePlayersVolume() {
    fx->makeService();
    // The aliases make both state objects readable as properties of the root, since QML ids cannot
    // be reached from C++. Two bars of 72 fill the height of 144.
    QQuickItem* root = fx->load(
        "import QtQuick\nimport de.olvani.OlvaniFM\nColumn {\n"
        "  property alias a: a.barState\n  property alias b: b.barState\n"
        "  MiniPlayerBar { id: a; objectName: \"a\"; width: 600; height: 72 }\n"
        "  MiniPlayerBar { id: b; objectName: \"b\"; width: 600; height: 72 }\n"
        "}\n",
        {600, 144});
    QVERIFY(root);
    auto* a = qvariant_cast<MiniPlayerBarState*>(root->property("a"));
    auto* b = qvariant_cast<MiniPlayerBarState*>(root->property("b"));
    // Both bars contain an item named mute, so bar b is found first and searched on its own.
    QQuickItem* muteB =
        UiFixture::find(UiFixture::find(root, QStringLiteral("b")), QStringLiteral("mute"));

    a->toggleVolume();
    // Only the first bar was toggled; the second has to learn of it from the shared player.
    QVERIFY(b->muted());
    QCOMPARE(muteB->property("icon").toString(), QStringLiteral("volume_off"));

    // The first tap on the other bar unmutes (to its own remembered volume, 1.0).
    b->toggleVolume();
    QCOMPARE(fx->handler->player()->volume(), 1.0);
    QVERIFY(!a->muted());

    // A volume set from outside the bars, as over MPRIS.
    fx->handler->setVolume(0.3);
    // 0.3 lies above 0 and below 0.5, the range shown as quiet.
    QCOMPARE(a->volumeLevel(), MiniPlayerBarState::VolumeLevel::Quiet);
    QCOMPARE(muteB->property("icon").toString(), QStringLiteral("volume_down"));
}

// The rows sit on the limits: 0 is off, values below 0.5 show the lower icon, and 0.5 itself
// already shows the louder one.
void TestMiniPlayerBar::volumeIcons_data() {
    QTest::addColumn<double>("volume");
    QTest::addColumn<QString>("icon");
    QTest::newRow("0.5") << 0.5 << "volume_up";
    QTest::newRow("0.49") << 0.49 << "volume_down";
    QTest::newRow("1") << 1.0 << "volume_up";
    QTest::newRow("0") << 0.0 << "volume_off";
}

void TestMiniPlayerBar::volumeIcons() {
    QFETCH(double, volume);
    MiniPlayerBarState* bar = load();
    QVERIFY(bar);
    bar->setVolume(volume);
    QTEST(UiFixture::find(_bar, QStringLiteral("mute"))->property("icon").toString(), "icon");
}

QTEST_MAIN(TestMiniPlayerBar)
#include "test_mini_player_bar.moc"
