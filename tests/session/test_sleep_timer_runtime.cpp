// The running sleep timer on a test clock: the fade's volume, the stop at the deadline with
// the volume set back, cancelling by the listener's actions, and a jump of the wall clock.
#include "session/sleep_timer.h"

#include <QSignalSpy>
#include <QTest>

using namespace olvani;
using namespace std::chrono_literals;

class TestSleepTimerRuntime : public QObject {
    Q_OBJECT
private:
    QDateTime _now = QDateTime(QDate(2026, 12, 31), QTime(23, 0));
    double _volume = 0.8;
    int _stops = 0;
    std::unique_ptr<SleepTimer> _timer;

    void advance(std::chrono::milliseconds by) {
        _now = _now.addMSecs(by.count());
        _timer->tick();
    }

private slots:
    void init() {
        _now = QDateTime(QDate(2026, 12, 31), QTime(23, 0));
        _volume = 0.8;
        _stops = 0;
        _timer = std::make_unique<SleepTimer>(
            SleepTimer::Target{[this] { return _volume; }, [this](double v) { _volume = v; },
                               [this] { ++_stops; }},
            [this] { return _now; });
    }

    void fadesOutThenStopsAndSetsTheVolumeBack() {
        QSignalSpy asleep(_timer.get(), &SleepTimer::fellAsleep);
        _timer->start(_now.addSecs(15 * 60));
        QCOMPARE(_timer->remainingText(), u"Schläft in 15 Min."_qs);
        advance(14min);
        QCOMPARE(_volume, 0.8);
        QVERIFY(!_timer->fading());
        advance(31s);  // 29 s left
        QVERIFY(_timer->fading());
        QCOMPARE(_volume, 0.8 * sleepFadeGain(29s));
        advance(14s);
        QCOMPARE(_volume, 0.8 * sleepFadeGain(15s));
        QCOMPARE(_timer->remainingText(), u"Schläft in 15 s"_qs);
        QCOMPARE(_stops, 0);
        advance(15s);
        QCOMPARE(_stops, 1);
        QCOMPARE(_volume, 0.8);  // for the next play
        QVERIFY(!_timer->active());
        QCOMPARE(asleep.count(), 1);
        QCOMPARE(_timer->remainingText(), QString());
        advance(1min);
        QCOMPARE(_stops, 1);
    }

    void listenerActionsDuringTheFadeCancel() {
        _timer->start(_now.addSecs(60));
        _timer->onUserAction();  // before the fade: the timer runs on
        QVERIFY(_timer->active());
        advance(40s);
        QVERIFY(_volume < 0.8);
        _timer->onUserAction();  // play or pause
        QVERIFY(!_timer->active());
        QCOMPARE(_volume, 0.8);
        advance(1min);
        QCOMPARE(_stops, 0);

        _timer->start(_now.addSecs(60));
        advance(45s);
        _volume = 0.3;  // the listener's slider
        _timer->onUserAction(true);
        QVERIFY(!_timer->active());
        QCOMPARE(_volume, 0.3);
    }

    void cancelAndExtend() {
        _timer->start(_now.addSecs(60));
        advance(40s);
        _timer->extend(15);
        QVERIFY(!_timer->fading());
        QCOMPARE(_volume, 0.8);
        QCOMPARE(_timer->remainingText(), u"Schläft in 16 Min."_qs);
        _timer->cancel();
        QVERIFY(!_timer->active());
        advance(20min);
        QCOMPARE(_stops, 0);
    }

    // A suspend of the machine: the wall clock jumps past the deadline; the first tick
    // after it stops playback at once.
    void deadlineHoldsAcrossAJumpOfTheWallClock() {
        _timer->start(_now.addSecs(30 * 60));
        advance(40min);
        QCOMPARE(_stops, 1);
        QCOMPARE(_volume, 0.8);
        QVERIFY(!_timer->active());
    }

    // Its own ticks run it: a deadline a moment away stops playback by itself.
    void ticksByItself() {
        SleepTimer timer(SleepTimer::Target{[this] { return _volume; },
                                            [this](double v) { _volume = v; },
                                            [this] { ++_stops; }});
        QSignalSpy asleep(&timer, &SleepTimer::fellAsleep);
        timer.start(QDateTime::currentDateTime().addMSecs(300));
        QVERIFY(timer.fading());
        QTRY_COMPARE_WITH_TIMEOUT(asleep.count(), 1, 3000);
        QCOMPARE(_stops, 1);
        QCOMPARE(_volume, 0.8);
    }
};

QTEST_GUILESS_MAIN(TestSleepTimerRuntime)
#include "test_sleep_timer_runtime.moc"
