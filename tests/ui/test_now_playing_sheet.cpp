// The now-playing sheet offscreen, opened from the mini player in a route
// host: its own player-state mapping, drag to dismiss with real pointer
// events, volume and mute through the player, the trend table, and the held
// disc that opens the tuner over it.
#include "session/play_state.h"
#include "ui/radio/mini_player_bar_state.h"
#include "ui/radio/now_playing_sheet.h"
#include "ui/shared/effect_clock.h"
#include "ui_fixture.h"

#include <QtQml/qqmlextensionplugin.h>

// Drives the now-playing sheet in an offscreen window with synthesized mouse and key events, then
// checks it through QML properties, the sheet's typed state, the host's route depth and the audio
// player. A fresh fixture is made for each test and each data row. Tests of the sheet begin with
// open(), which loads the host, starts the service, clicks the mini player and waits for the sheet
// to come to rest. It also sets _host and _sheet, which the lookup helpers read, so those helpers
// work only after it. The lone trend table and the effect clock are tested without opening the
// sheet.
Q_IMPORT_QML_PLUGIN(OlvaniFMPlugin)

using namespace olvani;
using namespace olvani::testing;

class TestNowPlayingSheet : public QObject {
    Q_OBJECT

private slots:
    // Runs once, ahead of the first init(), so the backend is ready before a fixture exists.
    void initTestCase() { AudioPlayer::initBackend(); }
    void init() {
        fx.emplace();
        QVERIFY(fx->setUp());
    }
    // tearDown() needs the live fixture, so it comes before the reset. _host and _sheet are left
    // as they are and must not be read again until the next open().
    void cleanup() {
        fx->tearDown();
        fx.reset();
    }

    // The bar shows that it connects (the listener wants playback) while the
    // player is idle: the sheet maps the player alone and shows the play icon.
    void idlePlayerShowsPlayWhileTheBarConnects() {
        QVERIFY(open());
        QCOMPARE(_sheet->playState(), PlayState::idle);
        QCOMPARE(sheetIcon()->property("name").toString(), QStringLiteral("play_arrow"));
        QVERIFY(sheetIcon()->isVisible());

        // A state made by hand, outside QML, so componentComplete() has to be called explicitly.
        // It is given buffering to start with and must drop that for the idle player's own state.
        NowPlayingSheetState direct;
        direct.setInitialPlayState(PlayState::buffering);
        // Only the wish is set and nothing starts the player. This gives the mixed situation the
        // test is about: playback wanted, player idle.
        fx->handler->wantPlaying = true;
        direct.componentComplete();  // the player's latest state arrives at once
        QCOMPARE(direct.playState(), PlayState::idle);
    }

    void showsTheSelectedStation() {
        QVERIFY(open());
        QCOMPARE(find("stationName")->property("text").toString(), QStringLiteral("Olvani Pop"));
        QCOMPARE(find("nowPlaying")->property("text").toString(),
                 QStringLiteral("Miles – So What"));
        // Each chip is a map. The texts are compared as one list, so a missing, extra or reordered
        // chip fails too.
        QStringList chips;
        for (const QVariant& chip : _sheet->chips()) chips << chip.toMap()[u"text"_qs].toString();
        QCOMPARE(chips, (QStringList{u"12 Hörer"_qs, u"128 kbps"_qs, u"44100 Hz"_qs, u"Stereo"_qs,
                                     u"Peak 20"_qs}));
        QCOMPARE(find("volumeLabel")->property("text").toString(), QStringLiteral("100%"));
        QVERIFY(find("trendPanel")->isVisible());
        fx->saveScreen(u"now-playing-sheet"_qs);
    }

    void playingAnimatesTheDisc() {
        QVERIFY(open());
        click("sheetPlay");
        QVERIFY(fx->waitFor([&] { return _sheet->playState() == PlayState::playing; }));
        QCOMPARE(sheetIcon()->property("name").toString(), QStringLiteral("pause"));
        QCOMPARE(find("discLabel")->property("text").toString(), QStringLiteral("LIVE"));
        const double t0 = find("disc")->property("t").toDouble();
        // Asks only for a different value, since an animation that repeats may stand higher or
        // lower than t0 when it is read again.
        QVERIFY(fx->waitFor([&] { return find("disc")->property("t").toDouble() != t0; }, 2000));
        click("stop");
        // Read right after the click with no wait: stopping has to take effect within the click
        // itself.
        QVERIFY(!fx->handler->wantPlaying);
        QCOMPARE(find("discLabel")->property("text").toString(), QStringLiteral("OLVANI POP"));
    }

    // Opened while audio plays: the sheet shows it from the start.
    void openedWhilePlaying() {
        QVERIFY(open());
        click("sheetPlay");
        QVERIFY(fx->waitFor([&] { return _sheet->playState() == PlayState::playing; }));
        QTest::keyClick(fx->window.get(), Qt::Key_Escape);
        QVERIFY(fx->waitFor([&] { return !find("nowPlayingSheet"); }, 2000));
        // Clicks the spot that open() uses, but does not call open(), which would make a new
        // service and host. _sheet is not renewed here, so the checks below go through find().
        QTest::mouseClick(fx->window.get(), Qt::LeftButton, Qt::NoModifier, QPoint(300, 44));
        QVERIFY(find("nowPlayingSheet"));
        QCOMPARE(sheetIcon()->property("name").toString(), QStringLiteral("pause"));
        QCOMPARE(find("discLabel")->property("text").toString(), QStringLiteral("LIVE"));
    }

    // pull is how far the pointer travels, offset how far the sheet has moved just before the
    // release. The limit for closing lies above 100 px and at most at 150 px; the last row shows
    // that the sheet stops at 320 px although the pointer goes on to 400.
    void dragToDismiss_data() {
        QTest::addColumn<int>("pull");
        QTest::addColumn<double>("offset");
        QTest::addColumn<bool>("closes");
        QTest::newRow("100 px: follows, springs back") << 100 << 100.0 << false;
        QTest::newRow("150 px: closes") << 150 << 150.0 << true;
        QTest::newRow("400 px: only 320") << 400 << 320.0 << true;
    }
    void dragToDismiss() {
        QFETCH(int, pull);
        QFETCH(double, offset);
        QFETCH(bool, closes);
        QVERIFY(open());
        QQuickItem* sheet = find("dismissibleSheet");
        const QPoint start = centreOf("grabHandle");
        QTest::mousePress(fx->window.get(), Qt::LeftButton, Qt::NoModifier, start);
        // Moves in steps of 10 px as a hand would, so a pull of 100 sends ten moves, the last one
        // at the full distance.
        for (int dy = 10; dy <= pull; dy += 10)
            QTest::mouseMove(fx->window.get(), start + QPoint(0, dy));
        // Must be read while the button is down, because the release starts the closing or the way
        // back.
        QCOMPARE(sheet->property("offset").toDouble(), offset);
        QTest::mouseRelease(fx->window.get(), Qt::LeftButton, Qt::NoModifier,
                            start + QPoint(0, pull));
        // A closing sheet leaves the host at once, so the test ends here and does not touch the
        // sheet pointer again.
        if (closes) {
            QCOMPARE(depth(), 0);
            return;
        }
        QVERIFY(fx->waitFor([&] { return sheet->property("offset").toDouble() == 0; }, 1000));
        QCOMPARE(depth(), 1);
    }

    // Scrolled away from its top, a pull scrolls the content, not the sheet.
    void pullWhileScrolledMovesTheContent() {
        fx->window.reset();
        QVERIFY(open({800, 560}));
        auto* flick = find("sheetContent");
        // The distance the content can scroll. It has to exceed 60 px, or the contentY set below
        // would lie past the end.
        const double room = flick->property("contentHeight").toDouble() - flick->height();
        QVERIFY2(room > 60, "the content must scroll for this test");
        flick->setProperty("contentY", 60.0);
        const QPoint start = centreOf("hint") - QPoint(0, 200);
        QTest::mousePress(fx->window.get(), Qt::LeftButton, Qt::NoModifier, start);
        // Pulls 50 px in all, less than the 60 px scrolled, so at least 10 px remain and the
        // content does not reach its top during the drag.
        for (int dy = 10; dy <= 50; dy += 10) {
            QTest::qWait(16);
            QTest::mouseMove(fx->window.get(), start + QPoint(0, dy));
        }
        QCOMPARE(find("dismissibleSheet")->property("offset").toDouble(), 0.0);
        QTest::mouseRelease(fx->window.get(), Qt::LeftButton, Qt::NoModifier,
                            start + QPoint(0, 50));
        // Only the direction is checked, since a Flickable may use up part of the pull before it
        // starts to move.
        QVERIFY(flick->property("contentY").toDouble() < 60);
        QCOMPARE(depth(), 1);
    }

    void volumeAndMute() {
        QVERIFY(open());
        // Sets the level through the state, not the slider; the label, the player and the mini
        // player's bar must all follow at once.
        _sheet->setVolume(0.5);
        QCOMPARE(find("volumeLabel")->property("text").toString(), QStringLiteral("50%"));
        QCOMPARE(fx->handler->player()->volume(), 0.5);
        QCOMPARE(bar()->volume(), 0.5);

        click("sheetMute");
        QCOMPARE(find("volumeLabel")->property("text").toString(), QStringLiteral("0%"));
        QCOMPARE(fx->handler->player()->volume(), 0.0);
        QCOMPARE(bar()->volume(), 0.0);
        QCOMPARE(find("sheetMute")->property("iconColor").value<QColor>(), QColor(0xFFFF5252));
        QCOMPARE(find("sheetMute")->property("icon").toString(), QStringLiteral("volume_off"));

        // The second click brings back the 0.5 from before the mute, not full volume.
        click("sheetMute");
        QCOMPARE(fx->handler->player()->volume(), 0.5);
        QCOMPARE(find("volumeLabel")->property("text").toString(), QStringLiteral("50%"));
    }

    // Zero set by the slider: unmuting in a sheet that never muted gives 1.0.
    void unmuteWithoutMuteGivesFull() {
        QVERIFY(open());
        _sheet->setVolume(0);
        click("sheetMute");
        QCOMPARE(fx->handler->player()->volume(), 1.0);
        QCOMPARE(find("volumeLabel")->property("text").toString(), QStringLiteral("100%"));
    }

    void trendPanelOpensTheTable() {
        QVERIFY(open());
        click("trendPanel");
        QCOMPARE(depth(), 2);
        QQuickItem* table = find("trendTableSheet");
        QVERIFY(table);
        auto* model = qvariant_cast<TrendTableModel*>(table->property("model"));
        QCOMPARE(model->rowCount(), int(fx->service->trendOf(u"pop"_qs).size()));
        // Without this, an empty model would equal an empty trend and the comparison above would
        // prove nothing.
        QVERIFY(model->rowCount() > 0);
        fx->saveScreen(u"trend-table"_qs);
    }

    void tableOf80Samples() {
        QList<ListenerSample> samples;
        const QDateTime t0(QDate(2026, 12, 14), QTime(20, 0));
        // Samples lie 30 s apart with 7 listeners each. The last, i = 79, is 2370 s after the
        // first, at 20:39:30.
        for (int i = 0; i < 80; ++i) samples.append({t0.addSecs(30 * i), 7});
        fx->makeService();
        // Loads the table as the root item with the samples as a property. _host is not set in
        // this test, so lookups start from the table itself.
        QQuickItem* table = fx->load("import de.olvani.OlvaniFM\nTrendTableSheet {}\n", {800, 800},
                                     {{u"samples"_qs, QVariant::fromValue(samples)}});
        QVERIFY(table);
        auto* list = UiFixture::find(table, u"trendRows"_qs);
        QCOMPARE(list->property("count").toInt(), 80);
        QCOMPARE(UiFixture::find(table, u"summary"_qs)->property("text").toString(),
                 QStringLiteral("Min 7 · Max 7 · Ø 7"));
        auto* model = qvariant_cast<TrendTableModel*>(table->property("model"));
        // Row 0 must carry the last sample, 20:39:30: the table lists the newest first.
        QCOMPARE(model->data(model->index(0), TrendTableModel::TimeRole).toString(),
                 fmtTime(samples.last().time));
        QQuickItem* bar = UiFixture::find(table, u"bar"_qs);
        QVERIFY(bar);
        QCOMPARE(bar->width(), bar->parentItem()->width());  // equal counts: full width
    }

    // Holding the disc for 1.5 s opens the tuner over the sheet; the sheet stays below.
    void holdingTheDiscOpensTheTuner() {
        QVERIFY(open());
        const QPoint disc = centreOf("disc");
        QTest::mousePress(fx->window.get(), Qt::LeftButton, Qt::NoModifier, disc);
        QTest::qWait(300);
        QVERIFY(!find("chargeRing")->isVisible());  // the ring starts at 450 ms
        QVERIFY(fx->waitFor([&] { return find("chargeRing")->isVisible(); }, 1000));
        QVERIFY(fx->waitFor([&] { return depth() == 2; }, 2000));
        // Holds on after the tuner has opened. A second trigger in the same press would raise the
        // depth to 3.
        QTest::qWait(400);
        QTest::mouseRelease(fx->window.get(), Qt::LeftButton, Qt::NoModifier, disc);
        QCOMPARE(depth(), 2);  // once per press
        QVERIFY(UiFixture::find(_host, u"secretTuner"_qs));
        QTest::keyClick(fx->window.get(), Qt::Key_Escape);
        QCOMPARE(depth(), 1);
        QVERIFY(find("nowPlayingSheet"));
    }

    // The keyboard: Tab goes into the sheet (first the disc), not to the screen
    // below its barrier; Space held on the disc opens the tuner.
    void keyboardReachesTheDisc() {
        QVERIFY(open());
        QTest::keyClick(fx->window.get(), Qt::Key_Tab);
        QQuickItem* focused = fx->window->activeFocusItem();
        QVERIFY(focused);
        QCOMPARE(focused->objectName(), QStringLiteral("discHold"));
        QTest::keyPress(fx->window.get(), Qt::Key_Space);
        // The full hold takes 1.5 s, so the limit leaves a second to spare.
        QVERIFY(fx->waitFor([&] { return depth() == 2; }, 2500));
        QTest::keyRelease(fx->window.get(), Qt::Key_Space);
    }

    // A press on the disc that turns into a drag of the sheet charges nothing.
    void dragFromTheDiscCancelsTheHold() {
        QVERIFY(open());
        const QPoint disc = centreOf("disc");
        QTest::mousePress(fx->window.get(), Qt::LeftButton, Qt::NoModifier, disc);
        // Ten moves 30 ms apart take about 300 ms, so the press has become a drag before the ring
        // would start at 450 ms.
        for (int dy = 10; dy <= 100; dy += 10) {
            QTest::qWait(30);
            QTest::mouseMove(fx->window.get(), disc + QPoint(0, dy));
        }
        QCOMPARE(find("dismissibleSheet")->property("offset").toDouble(), 100.0);
        QTest::qWait(1500);  // long past a full hold
        QTest::mouseRelease(fx->window.get(), Qt::LeftButton, Qt::NoModifier,
                            disc + QPoint(0, 100));
        // 100 px is too short to close the sheet, as the drag table shows, so a depth of 1 means
        // that it neither closed nor opened the tuner.
        QCOMPARE(depth(), 1);
        QVERIFY(!UiFixture::find(_host, u"secretTuner"_qs));
    }

    // The glow runs 0 → 1 → 0 over 2 × 2 s; the artwork 0 → 1, then again from 0.
    void effectClockValues_data() {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<bool>("alternate");
        QTest::addColumn<double>("value");
        // The period is 2000 ms. Alternating, 2500 is 500 into the way down, 1 - 500/2000 = 0.75,
        // and 4500 is 500 into the next cycle of 4000, so 0.25. Without alternating, 2500 leaves
        // 500 and gives 0.25.
        QTest::newRow("glow rising") << qint64(500) << true << 0.25;
        QTest::newRow("glow at the top") << qint64(2000) << true << 1.0;
        QTest::newRow("glow falling") << qint64(2500) << true << 0.75;
        QTest::newRow("glow, next cycle") << qint64(4500) << true << 0.25;
        QTest::newRow("art") << qint64(2500) << false << 0.25;
        QTest::newRow("art wraps") << qint64(2000) << false << 0.0;
    }
    void effectClockValues() {
        QFETCH(qint64, ms);
        QFETCH(bool, alternate);
        QTEST(EffectClock::valueAt(ms, 2000, alternate), "value");
    }

private:
    // Returns false instead of using QVERIFY, which can only leave a void function; callers wrap
    // the call in QVERIFY. It waits for progress 1 because centreOf() would otherwise give
    // positions on a sheet that is still moving.
    bool open(QSize size = {800, 900}) {
        fx->makeService();
        _host = fx->load(kBarInRouteHost, size);
        if (!_host || !finish(fx->service->start())) return false;
        QTest::mouseClick(fx->window.get(), Qt::LeftButton, Qt::NoModifier, QPoint(300, 44));
        if (depth() != 1) return false;
        QQuickItem* sheet = find("nowPlayingSheet");
        if (!sheet) return false;
        _sheet = qvariant_cast<NowPlayingSheetState*>(sheet->property("sheetState"));
        auto* frame = sheet->parentItem()->parentItem();
        return _sheet &&
               fx->waitFor([&] { return frame->property("progress").toDouble() >= 1; }, 2000);
    }
    // The sheet's own play icon (the mini player below has one too).
    QQuickItem* sheetIcon() const { return UiFixture::find(find("sheetPlay"), u"playIcon"_qs); }
    // 0 means that no sheet is open, 1 the sheet alone, 2 the tuner or the trend table over it.
    int depth() const { return _host->property("depth").toInt(); }
    MiniPlayerBarState* bar() const {
        return qvariant_cast<MiniPlayerBarState*>(_host->property("bar"));
    }
    QQuickItem* find(const char* name) const {
        return UiFixture::find(_host, QString::fromUtf8(name));
    }
    // Scene coordinates are what QTest's mouse functions expect for a window. A missing item gives
    // (0, 0).
    QPoint centreOf(const char* name) const {
        QQuickItem* item = find(name);
        return item ? item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint()
                    : QPoint();
    }
    void click(const char* name) {
        QTest::mouseClick(fx->window.get(), Qt::LeftButton, Qt::NoModifier, centreOf(name));
    }

    std::optional<UiFixture> fx;
    // Both pointers are set by open() and never deleted here.
    QQuickItem* _host = nullptr;
    NowPlayingSheetState* _sheet = nullptr;
};

QTEST_MAIN(TestNowPlayingSheet)
#include "test_now_playing_sheet.moc"
