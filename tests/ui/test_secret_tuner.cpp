// The hidden tuner's view states in plain tables (a fake clock drives the
// pointer and the motion), and the screen offscreen: opened by the mini player
// over a route host, driven by keyboard, tuning in through the bar.
#include "ui/radio/mini_player_bar_state.h"
#include "ui/tuner/ghost_card_state.h"
#include "ui/tuner/secret_tuner.h"
#include "ui_fixture.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QSignalSpy>

Q_IMPORT_QML_PLUGIN(OlvaniFMPlugin)

using namespace olvani;
using namespace olvani::testing;

using Samples = QList<SecretTunerScreenState::Sample>;
Q_DECLARE_METATYPE(Samples)

namespace {
TunerStation entry(const QString& id, bool available, std::optional<qint64> listeners = {}) {
    TunerStation s;
    s.id = id;
    s.name = u"Olvani "_qs + id;
    s.available = available;
    s.statusLabel = available ? u"Auf Sendung"_qs : u"Wartung"_qs;
    s.listeners = listeners;
    return s;
}

// remix (unavailable) 88.6, pop 93.9, rock 99.1, klassik (unavailable) 104.4.
QList<TunerStation> fourStations() {
    return {entry(u"remix"_qs, false), entry(u"pop"_qs, true, 12), entry(u"rock"_qs, true, 1),
            entry(u"klassik"_qs, false)};
}

struct FakeClock {
    qint64 ms = 0;
    MonotonicClock clock() {
        return [this] { return ms; };
    }
};

}  // namespace

class TestSecretTuner : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { AudioPlayer::initBackend(); }

    // The tuner opens on the first available station, locked, with "tune in".
    void opensOnTheFirstAvailableStation() {
        SecretTunerScreenState st;
        st.setStations(fourStations());
        QCOMPARE(st.freq(), 93.9);
        QCOMPARE(st.windowKey(), QStringLiteral("st_pop"));
        QVERIFY(st.canTuneIn());
        QCOMPARE(st.tuneInText(), QStringLiteral("OLVANI POP EINSCHALTEN"));
        QCOMPARE(st.card(st.windowKey())[u"listeners"_qs].toString(),
                 QStringLiteral("12 Hörer gerade live"));

        SecretTunerScreenState empty;
        QCOMPARE(empty.freq(), 92.0);
        QCOMPARE(empty.signalKind(), SecretTunerScreenState::SignalKind::Static);
        QVERIFY(!empty.canTuneIn());
    }

    void releaseVelocity_data() {
        QTest::addColumn<Samples>("samples");
        QTest::addColumn<qint64>("now");
        QTest::addColumn<double>("pxPerS");
        // 100 px per MHz: 30 px/s is 0.30 MHz/s (no fling), 35 px/s 0.35 (a fling).
        QTest::newRow("30 px/s to the right")
            << Samples{{0, 0}, {50, 1.5}, {100, 3}} << qint64(100) << 30.0;
        QTest::newRow("35 px/s to the left")
            << Samples{{0, 10}, {100, 6.5}} << qint64(110) << -35.0;
        QTest::newRow("only the last 100 ms count")
            << Samples{{0, 0}, {400, 100}, {450, 105}, {500, 110}} << qint64(500) << 100.0;
        QTest::newRow("rested before the release")
            << Samples{{0, 0}, {50, 20}} << qint64(200) << 0.0;
        QTest::newRow("a single sample") << Samples{{0, 0}} << qint64(0) << 0.0;
    }
    void releaseVelocity() {
        QFETCH(Samples, samples);
        QFETCH(qint64, now);
        QFETCH(double, pxPerS);
        QCOMPARE(SecretTunerScreenState::releaseVelocity(samples, now), pxPerS);
    }

    // A slow release 0.4 MHz below a station springs onto it; the lock comes
    // during the spring. A fast one flings.
    void dragAndRelease() {
        FakeClock fake;
        SecretTunerScreenState st;
        st.setDialWidth(700);  // 100 px per MHz
        st.setStations(fourStations(), fake.clock());
        QSignalSpy lock(&st, &SecretTunerScreenState::lockChanged);
        // Drag from 93.9 up to 98.7 (0.4 below rock at 99.1): the finger moves left 480 px.
        st.pointerDown(600);
        for (int i = 1; i <= 48; ++i) {
            fake.ms += 16;
            st.pointerMove(600 - 10 * i);
        }
        QCOMPARE(qRound(st.freq() * 10), 987);
        QCOMPARE(st.signalKind(), SecretTunerScreenState::SignalKind::Static);
        fake.ms += 300;  // rested: a slow release
        st.pointerUp();
        QVERIFY(st.moving());
        while (st.moving() && fake.ms < 5000) {
            fake.ms += 16;
            st.tick();
        }
        QVERIFY2(std::abs(st.freq() - 99.1) < 0.01, qPrintable(QString::number(st.freq())));
        QCOMPARE(st.windowKey(), QStringLiteral("st_rock"));
        QCOMPARE(st.card(st.windowKey())[u"listeners"_qs].toString(),
                 QStringLiteral("1 Hörer gerade live"));
        QVERIFY(lock.size() >= 2);  // unlocked by the drag, locked by the spring
    }

    void ghostAndScaleEnd() {
        SecretTunerScreenState st;
        st.setStations(fourStations());
        st.step(107.6 - st.freq());
        QCOMPARE(st.signalKind(), SecretTunerScreenState::SignalKind::Static);
        st.step(0.1);
        QCOMPARE(st.windowKey(), QStringLiteral("ghost"));
        QVERIFY(!st.canTuneIn());
        st.step(1.0);
        QCOMPARE(st.freq(), 108.0);
        QCOMPARE(st.readout(), QStringLiteral("108.0 MHz"));
    }

    // Tuning in asks the bar to play and closes, once; closing stops the motion.
    void tuneInClosesOnce() {
        FakeClock fake;
        SecretTunerScreenState st;
        st.setStations(fourStations(), fake.clock());
        QSignalSpy tune(&st, &SecretTunerScreenState::tuneRequested);
        QSignalSpy closed(&st, &SecretTunerScreenState::closeRequested);
        st.tuneIn();
        st.tuneIn();
        QCOMPARE(tune.size(), 1);
        QCOMPARE(tune[0][0].toString(), QStringLiteral("pop"));
        QCOMPARE(closed.size(), 1);

        SecretTunerScreenState moving;
        moving.setStations(fourStations(), fake.clock());
        moving.step(-0.3);  // off the station
        QVERIFY(!moving.canTuneIn());
        moving.tuneIn();  // nothing to tune in
        QSignalSpy none(&moving, &SecretTunerScreenState::tuneRequested);
        moving.pointerDown(300);
        fake.ms += 16;
        moving.pointerMove(200);
        fake.ms += 16;
        moving.pointerUp();  // fast: a fling
        QVERIFY(moving.moving());
        moving.close();
        QVERIFY(!moving.moving());
        QCOMPARE(none.size(), 0);
    }

    void ghostCard_data() {
        QTest::addColumn<double>("units");
        QTest::addColumn<bool>("lit");
        QTest::addColumn<int>("letter");
        QTest::newRow("v = 0: lit with O") << 0.0 << true << 0;
        QTest::newRow("3.5 units: dark") << 3.5 << false << -1;
        QTest::newRow("closing pause: dark") << 64.0 << false << -1;
        QTest::newRow("L") << 14.5 << true << 1;
    }
    void ghostCard() {
        QFETCH(double, units);
        GhostCardState card;
        QCOMPARE(card.loopMs(), 10200);
        card.setV(units / 68.0);
        QTEST(card.lit(), "lit");
        QTEST(card.letter(), "letter");
    }

    // The tuner opened by the mini player: keyboard moves the needle, Enter
    // tunes in through the bar and closes; the ghost card shows at 107.9.
    void screenThroughTheBar() {
        UiFixture fx;
        QVERIFY(fx.setUp());
        fx.makeService();
        QQuickItem* host = fx.load(kBarInRouteHost, {1000, 800});
        QVERIFY(host);
        QVERIFY(finish(fx.service->start()));
        auto* bar = qvariant_cast<MiniPlayerBarState*>(host->property("bar"));
        const QList<TunerStation> entries = bar->buildTunerStations();
        QCOMPARE(entries.size(), 4);
        QCOMPARE(entries[3].statusLabel, QStringLiteral("Wartung"));
        QVERIFY(!entries[3].available);

        bar->openSecretTuner();
        QCOMPARE(host->property("depth").toInt(), 1);
        QQuickItem* screen = UiFixture::find(host, u"secretTuner"_qs);
        QVERIFY(screen);
        auto* st = qvariant_cast<SecretTunerScreenState*>(screen->property("tunerState"));
        QVERIFY(fx.waitFor([&] { return screen->hasActiveFocus(); }, 1000));
        QCOMPARE(st->windowKey(), QStringLiteral("st_pop"));
        QVERIFY(fx.waitFor([&] {
            auto* card = UiFixture::find(screen, u"cardName"_qs);
            return card && card->property("text").toString() == u"OLVANI POP"_qs;
        }));
        QVERIFY(UiFixture::find(screen, u"tuneIn"_qs)->isVisible());
        QCOMPARE(UiFixture::find(screen, u"cardStatus"_qs)->property("color").value<QColor>(),
                 QColor(0xFF00E676));  // live: green
        fx.saveScreen(u"tuner-station"_qs);

        QTest::keyClick(fx.window.get(), Qt::Key_Right);
        QCOMPARE(st->freq(), 94.0);
        QTest::keyClick(fx.window.get(), Qt::Key_Left);
        QCOMPARE(st->freq(), 93.9);

        st->step(107.9 - st->freq());
        QVERIFY(fx.waitFor([&] {
            auto* ghost = UiFixture::find(screen, u"ghostCard"_qs);
            return ghost && ghost->isVisible();
        }));
        QVERIFY(!UiFixture::find(screen, u"tuneIn"_qs)->isVisible());
        fx.saveScreen(u"tuner-ghost"_qs);
        QTest::keyClick(fx.window.get(), Qt::Key_Return);  // nothing to tune in on the ghost
        QCOMPARE(host->property("depth").toInt(), 1);

        st->step(99.1 - st->freq());
        QTest::keyClick(fx.window.get(), Qt::Key_Return);
        QCOMPARE(host->property("depth").toInt(), 0);
        QCOMPARE(fx.service->selectedId(), OptText(u"rock"_qs));
        QVERIFY(fx.handler->wantPlaying);
        fx.tearDown();
    }
};

QTEST_MAIN(TestSecretTuner)
#include "test_secret_tuner.moc"
