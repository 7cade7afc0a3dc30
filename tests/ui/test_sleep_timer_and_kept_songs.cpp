// The sleep timer's menu and the stars offscreen, in a route host over a mini player with the
// radio session's timer on the fixture's clock: the choices (with the show on air from the
// schedule), the time left on the bar and in the sheet, extend and cancel; a star keeps the
// track, the list shows it with its commands and the next service reads it back.
#include "data/kept_song_service.h"
#include "session/sleep_timer.h"
#include "ui/radio/kept_songs_state.h"
#include "ui_fixture.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QTemporaryDir>

Q_IMPORT_QML_PLUGIN(OlvaniFMPlugin)

using namespace olvani;
using namespace olvani::testing;

class TestSleepTimerAndKeptSongs : public QObject {
    Q_OBJECT

public slots:
    // The desktop's URL handler for https, as the test sees it.
    void openUrl(const QUrl& url) { _opened << url; }

private slots:
    void initTestCase() {
        AudioPlayer::initBackend();
        QDesktopServices::setUrlHandler(u"https"_qs, this, "openUrl");
    }
    void cleanupTestCase() { QDesktopServices::unsetUrlHandler(u"https"_qs); }
    void init() {
        QVERIFY(_dir.isValid());
        _file = _dir.filePath(u"kept-songs.json"_qs);
        QFile::remove(_file);
        _opened.clear();
        fx.emplace();
        QVERIFY(fx->setUp());
        _kept = std::make_unique<KeptSongService>(_file);
        AppGlobals::instance()->setKeptSongs(_kept.get());
    }
    void cleanup() {
        fx->tearDown();
        fx.reset();
        _kept.reset();
    }

    // "Bis Sendungsende" only while a show is on air (the fixture's Monday has "Abendjazz"
    // 20:00–22:00); it ends the timer with the show.
    void choicesFollowTheSchedule_data() {
        QTest::addColumn<QTime>("at");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QString>("detail");
        const QStringList fixed{u"15 Min."_qs, u"30 Min."_qs, u"45 Min."_qs, u"60 Min."_qs,
                                u"90 Min."_qs};
        QTest::newRow("during the show")
            << QTime(21, 30) << (fixed + QStringList{u"Bis Sendungsende"_qs})
            << u"Abendjazz · bis 22:00"_qs;
        QTest::newRow("after it") << QTime(23, 0) << fixed << QString();
    }
    void choicesFollowTheSchedule() {
        QFETCH(QTime, at);
        QFETCH(QStringList, labels);
        QFETCH(QString, detail);
        fx->clock.setTime(at);
        QVERIFY(start());
        QVERIFY(rightClickBar());
        QStringList shown;
        for (const int minutes : {15, 30, 45, 60, 90, 0})
            if (QQuickItem* item = find(("sleepOption" + std::to_string(minutes)).c_str()))
                shown << item->property("modelData").toMap()[u"label"_qs].toString();
        QCOMPARE(shown, labels);
        QQuickItem* untilEnd = find("sleepOption0");
        QCOMPARE(untilEnd != nullptr, !detail.isEmpty());
        if (untilEnd) {
            QCOMPARE(untilEnd->property("modelData").toMap()[u"detail"_qs].toString(), detail);
            clickItem(untilEnd);
            QVERIFY(_timer->active());
            QCOMPARE(*_timer->deadline(), QDateTime(fx->clock.date(), QTime(22, 0)));
            QCOMPARE(text("sleepRemaining"), u"Schläft in 30 Min."_qs);
        }
    }

    // A choice shows the time left on the bar and in the sheet; the sheet's menu extends and
    // switches the timer off.
    void startExtendAndCancel() {
        QVERIFY(start());
        QVERIFY(!find("sleepRemaining")->isVisible());
        QVERIFY(rightClickBar());
        clickItem(find("sleepOption30"));
        QVERIFY(fx->waitFor([&] { return !find("sleepOption30"); }, 2000));  // the menu closed
        QCOMPARE(text("sleepRemaining"), u"Schläft in 30 Min."_qs);
        QVERIFY(find("sleepRemaining")->isVisible());

        fx->clock = fx->clock.addSecs(7 * 60 + 10);
        _timer->tick();
        QCOMPARE(text("sleepRemaining"), u"Schläft in 23 Min."_qs);

        QVERIFY(openSheet());
        QQuickItem* button = find("sheetSleepTimer");
        QCOMPARE(button->property("text").toString(), u"Schläft in 23 Min."_qs);
        clickItem(button);
        QVERIFY(fx->waitFor([&] { return find("sleepExtend") != nullptr; }, 2000));
        fx->saveScreen(u"sheet-timer"_qs);
        clickItem(find("sleepExtend"));
        QCOMPARE(button->property("text").toString(), u"Schläft in 38 Min."_qs);
        clickItem(find("sleepCancel"));
        QVERIFY(!_timer->active());
        QCOMPARE(button->property("text").toString(), u"Einschlaftimer"_qs);
        QVERIFY(!find("sleepRemaining")->isVisible());
    }

    // The listener's volume during the fade (the slider's or the desktop's) ends the timer and
    // stays; at the deadline the radio stops and the volume is back for the next play.
    void theSessionsCommandsReachTheTimer() {
        QVERIFY(start());
        fx->session->setVolume(0.8);
        _timer->start(fx->clock.addSecs(60));
        fx->clock = fx->clock.addSecs(45);
        _timer->tick();
        QVERIFY(_timer->fading());
        QVERIFY(fx->session->volume() < 0.8);
        fx->session->setVolume(0.5);
        QVERIFY(!_timer->active());
        QCOMPARE(fx->session->volume(), 0.5);
        // The desktop's media controls set the handler's volume.
        _timer->start(fx->clock.addSecs(20));
        _timer->tick();
        QVERIFY(_timer->fading());
        fx->handler->setVolume(0.3);
        QVERIFY(!_timer->active());
        QCOMPARE(fx->session->volume(), 0.3);
        fx->session->setVolume(0.5);

        QCOMPARE(fx->session->playStationById(u"pop"_qs), RadioSession::Outcome::done);
        _timer->start(fx->clock.addSecs(40));
        fx->clock = fx->clock.addSecs(41);
        _timer->tick();
        QVERIFY(!_timer->active());
        QVERIFY(!fx->handler->wantPlaying);
        QCOMPARE(fx->session->playState(), PlayState::idle);
        QCOMPARE(fx->session->volume(), 0.5);
    }

    // The sheet's star keeps the track on air; the list has it with station and time, copies
    // its share text, searches it on Spotify, and a new service reads it from the file.
    void aStarKeepsAndTheListPersists() {
        QVERIFY(start());
        QVERIFY(openSheet());
        QQuickItem* star = find("sheetStar");
        QVERIFY(star->isVisible());
        QCOMPARE(star->property("accessibleName").toString(), u"Merken: Miles – So What"_qs);
        clickItem(star);
        QVERIFY(star->property("kept").toBool());
        QVERIFY(find("barStar")->property("kept").toBool());  // the same track on the bar
        QCOMPARE(_kept->songs().size(), 1);
        QCOMPARE(_kept->songs().first().stationName, u"Olvani Pop"_qs);

        clickItem(find("sheetKeptSongs"));
        QVERIFY(fx->waitFor([&] { return find("keptLabel") != nullptr; }, 2000));
        QVERIFY(settled(find("keptSongsSheet")));
        QCOMPARE(text("keptLabel"), u"Miles – So What"_qs);
        QCOMPARE(text("keptLine"), _kept->songs().first().keptLine());
        QVERIFY(text("keptLine").startsWith(u"Olvani Pop · "_qs));
        fx->saveScreen(u"kept-songs"_qs);

        clickItem(find("keptCopy"));
        QCOMPARE(QGuiApplication::clipboard()->text(), _kept->songs().first().shareText());
        clickItem(find("keptSpotify"));
        QCOMPARE(_opened,
                 QList<QUrl>{QUrl(u"https://open.spotify.com/search/Miles%20So%20What"_qs)});

        const QString exported = _dir.filePath(u"export.txt"_qs);
        auto* model = qvariant_cast<KeptSongsModel*>(find("keptSongsSheet")->property("model"));
        QVERIFY(model->exportTo(QUrl::fromLocalFile(exported)));
        QFile file(exported);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(file.readAll()).contains(u"Miles – So What (Olvani Pop, "_qs));

        QCOMPARE(KeptSongService(_file).songs(), _kept->songs());
        clickItem(find("keptRemove"));
        QCOMPARE(model->count(), 0);
        QVERIFY(!star->property("kept").toBool());
        QCOMPARE(KeptSongService(_file).songs().size(), 0);
    }

    // A heard track's star in the sheet's history keeps that track.
    void historyStars() {
        QVERIFY(start());
        QCOMPARE(fx->session->playStationById(u"pop"_qs), RadioSession::Outcome::done);
        QVERIFY(fx->waitFor([&] { return fx->session->playing(); }));
        QVERIFY(finish(fx->service->refresh()));  // the poll records the track heard
        QVERIFY(openSheet());
        QQuickItem* star = nullptr;
        QVERIFY(fx->waitFor([&] { return (star = find("historyStar")) != nullptr; }, 2000));
        clickItem(star);
        QCOMPARE(_kept->songs().size(), 1);
        QCOMPARE(_kept->songs().first().label(), u"Miles – So What"_qs);
    }

private:
    bool start() {
        fx->makeService();
        _timer = new SleepTimer(
            fx->session->sleepTarget(), [this] { return fx->clock; }, fx->session.get());
        fx->session->setSleepTimer(_timer);
        _host = fx->load(kBarInRouteHost, {800, 900});
        return _host && finish(fx->service->start());
    }
    bool openSheet() {
        QTest::mouseClick(fx->window.get(), Qt::LeftButton, Qt::NoModifier, QPoint(200, 44));
        return settled(find("nowPlayingSheet"));
    }
    // The route of `page` has slid in.
    bool settled(QQuickItem* page) {
        if (!page) return false;
        auto* frame = page->parentItem()->parentItem();
        return fx->waitFor([&] { return frame->property("progress").toDouble() >= 1; }, 2000);
    }
    // A right click on the bar: true once its sleep timer menu shows.
    bool rightClickBar() {
        QTest::mouseClick(fx->window.get(), Qt::RightButton, Qt::NoModifier, QPoint(200, 44));
        return fx->waitFor([&] { return find("sleepOption15") != nullptr; }, 2000);
    }
    // Items in the window, the popups' overlay included.
    QQuickItem* find(const char* name) const {
        return UiFixture::find(fx->window->contentItem(), QString::fromUtf8(name));
    }
    QString text(const char* name) const {
        QQuickItem* item = find(name);
        return item ? item->property("text").toString() : QString();
    }
    void clickItem(QQuickItem* item) {
        QVERIFY(item);
        const QPoint at =
            item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        QTest::mouseClick(fx->window.get(), Qt::LeftButton, Qt::NoModifier, at);
    }

    QTemporaryDir _dir;
    QString _file;
    QList<QUrl> _opened;
    std::optional<UiFixture> fx;
    std::unique_ptr<KeptSongService> _kept;
    SleepTimer* _timer = nullptr;
    QQuickItem* _host = nullptr;
};

QTEST_MAIN(TestSleepTimerAndKeptSongs)
#include "test_sleep_timer_and_kept_songs.moc"
