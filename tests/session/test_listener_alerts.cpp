// The reminders and track notifications around the real radio session, against a recording
// notification service on a private bus: "Jetzt hören" plays the reminded station, a newer
// schedule drops a reminder of a show it no longer has, and the track notifications follow
// the playing station only while the window is not active, with "Pause" and "Merken" acting
// on the session and the kept songs. The switch is kept in the preferences.
#include "data/desktop_notifications.h"
#include "data/kept_song_service.h"
#include "data/reminder_service.h"
#include "data/track_notifier.h"
#include "notification_recorder.h"
#include "session/listener_alerts.h"
#include "ui_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace olvani;
using namespace olvani::testing;
using namespace std::chrono_literals;

namespace {
// Tuesday's "Frühschicht" of the schedule fixture.
ShowSlot earlyShift() {
    return {u"Dienstag"_qs, u"06:00"_qs, u"09:00"_qs, u"Frühschicht"_qs, u"Tom"_qs};
}
// The statuses with rock's track: `artist` and `title`, or a stream title alone.
QByteArray statusesWith(const QString& artist, const QString& title) {
    QJsonObject rock{{u"listeners"_qs, 4}};
    if (artist.isEmpty()) {
        rock[u"stream_title"_qs] = title;
    } else {
        rock[u"artist"_qs] = artist;
        rock[u"title"_qs] = title;
    }
    const QJsonObject pop{
        {u"listeners"_qs, 12}, {u"artist"_qs, u"Miles"_qs}, {u"title"_qs, u"So What"_qs}};
    return QJsonDocument(QJsonObject{{u"pop"_qs, pop}, {u"rock"_qs, rock}}).toJson();
}
QByteArray jazzOnly() {
    const QJsonObject slot{{u"day"_qs, u"Montag"_qs},
                           {u"timeStart"_qs, u"20:00"_qs},
                           {u"timeEnd"_qs, u"22:00"_qs},
                           {u"show"_qs, u"Abendjazz"_qs},
                           {u"host"_qs, u"Ina"_qs}};
    return QJsonDocument(QJsonArray{slot}).toJson();
}
}  // namespace

class TestListenerAlerts : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        AudioPlayer::initBackend();
        QVERIFY2(_recorder.start(), qPrintable(_recorder.error()));
        _bus = QDBusConnection::connectToBus(_recorder.busAddress(), u"alerts"_qs);
        QVERIFY(_bus.isConnected());
    }
    void init() {
        fx.emplace();
        QVERIFY(fx->setUp());
        fx->makeService();
        QVERIFY(finish(fx->service->start()));
        notifications = std::make_unique<DesktopNotifications>(u"de.olvani.test"_qs, _bus);
        reminders = std::make_unique<ReminderService>(
            notifications.get(), dir.filePath(u"reminders.json"_qs), [this] { return now; });
        tracks = std::make_unique<TrackNotifier>(notifications.get(), 300ms);
        kept = std::make_unique<KeptSongService>(dir.filePath(u"kept.json"_qs));
        alerts = std::make_unique<ListenerAlerts>(fx->session.get(), reminders.get(), tracks.get(),
                                                  kept.get());
    }
    void cleanup() {
        alerts.reset();
        tracks.reset();
        reminders.reset();
        kept.reset();
        notifications.reset();
        fx->tearDown();
        fx.reset();
        QFile::remove(dir.filePath(u"reminders.json"_qs));
    }

    void listenPlaysTheRemindedStation() {
        QVERIFY(fx->session->playStationById(u"rock"_qs) == RadioSession::Outcome::done);
        alerts->setReminder(earlyShift(), ReminderService::Mode::once);
        fx->session->stop();
        fx->service->select(u"pop"_qs);  // the reminder keeps the station it was set for
        const qsizetype before = _recorder.calls().size();

        now = QDateTime(QDate(2026, 12, 15), QTime(5, 55));
        reminders->check();
        QTRY_COMPARE(_recorder.calls().size(), before + 1);
        const QJsonObject call = _recorder.calls().last();
        QCOMPARE(call[u"summary"_qs].toString(), u"Gleich auf Olvani Rock: Frühschicht (06:00)"_qs);

        QSignalSpy raise(alerts.get(), &ListenerAlerts::raiseRequested);
        QVERIFY(click(uint(call[u"id"_qs].toInteger()), u"listen"_qs));
        QTRY_COMPARE(raise.count(), 1);
        QCOMPARE(fx->service->selectedId(), OptText(u"rock"_qs));
        QVERIFY(fx->waitFor([&] { return fx->session->playing(); }));
        QCOMPARE(fx->handler->station()->id, u"rock"_qs);
    }

    void aNewerScheduleDropsAShowItNoLongerHas() {
        alerts->setReminder(earlyShift(), ReminderService::Mode::weekly);
        QCOMPARE(reminders->reminders().size(), 1);
        fx->server.setResponse(schedulePath, ScriptedResponse::json(jazzOnly()));
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(u"reminder dropped.*Frühschicht"_qs));
        QVERIFY(finish(fx->service->refresh()));
        QTRY_COMPARE(reminders->reminders().size(), 0);
        QCOMPARE(ReminderService(nullptr, dir.filePath(u"reminders.json"_qs)).reminders().size(),
                 0);
    }

    void trackNotificationsFollowThePlayingStation() {
        const qsizetype before = _recorder.calls().size();
        const auto shown = [&] { return _recorder.calls().size() - before; };
        alerts->setWindowActive(false);
        QVERIFY(!alerts->trackNotifications());  // off until switched on
        alerts->setTrackNotifications(true);
        QCOMPARE(fx->prefs.stored.value(ListenerAlerts::trackNotificationsKey), u"true"_qs);

        fx->server.setResponse(statusesPath,
                               ScriptedResponse::json(statusesWith({}, u"Unknown"_qs)));
        QVERIFY(finish(fx->service->refresh()));
        QVERIFY(fx->session->playStationById(u"rock"_qs) == RadioSession::Outcome::done);
        QVERIFY(fx->waitFor([&] { return fx->session->playing(); }));
        QTest::qWait(200);
        QCOMPARE(shown(), 0);  // a placeholder is no track

        fx->server.setResponse(statusesPath,
                               ScriptedResponse::json(statusesWith(u"Band"_qs, u"Erster"_qs)));
        QVERIFY(finish(fx->service->refresh()));
        QTRY_COMPARE(shown(), 1);
        const QJsonObject first = _recorder.calls().last();
        QCOMPARE(first[u"summary"_qs].toString(), u"Band – Erster"_qs);
        QCOMPARE(first[u"body"_qs].toString(), u"Olvani Rock"_qs);

        QTest::qWait(350);
        fx->server.setResponse(statusesPath,
                               ScriptedResponse::json(statusesWith(u"Band"_qs, u"Zweiter"_qs)));
        QVERIFY(finish(fx->service->refresh()));
        QTRY_COMPARE(shown(), 2);
        const QJsonObject second = _recorder.calls().last();
        QCOMPARE(second[u"replacesId"_qs].toInteger(), first[u"id"_qs].toInteger());

        // "Merken" keeps what plays, "Pause" pauses the session.
        QVERIFY(click(uint(second[u"id"_qs].toInteger()), u"keep"_qs));
        QTRY_COMPARE(kept->songs().size(), 1);
        QCOMPARE(kept->songs().first().title, u"Zweiter"_qs);
        QCOMPARE(kept->songs().first().stationName, u"Olvani Rock"_qs);
        QTest::qWait(350);
        fx->server.setResponse(statusesPath,
                               ScriptedResponse::json(statusesWith(u"Band"_qs, u"Dritter"_qs)));
        QVERIFY(finish(fx->service->refresh()));
        QTRY_COMPARE(shown(), 3);  // the action closed the one before
        QVERIFY(click(uint(_recorder.calls().last()[u"id"_qs].toInteger()), u"pause"_qs));
        QTRY_VERIFY(!fx->handler->wantPlaying);

        // While the window is the active one, nothing is shown.
        QVERIFY(fx->session->playStationById(u"rock"_qs) == RadioSession::Outcome::done);
        QVERIFY(fx->waitFor([&] { return fx->session->playing(); }));
        alerts->setWindowActive(true);
        QTest::qWait(350);
        fx->server.setResponse(statusesPath,
                               ScriptedResponse::json(statusesWith(u"Band"_qs, u"Vierter"_qs)));
        QVERIFY(finish(fx->service->refresh()));
        QTest::qWait(400);
        QCOMPARE(shown(), 3);

        // The switch is read back at the next start.
        alerts.reset();
        TrackNotifier fresh(notifications.get(), 300ms);
        ListenerAlerts next(fx->session.get(), reminders.get(), &fresh, kept.get());
        QTRY_VERIFY(next.trackNotifications());
    }

private:
    // Clicks an action as the user would, once the app has the service's answer to the
    // Notify call: the recorder writes a call down before it answers, and an action on an
    // id the app has not heard back yet is not the app's.
    bool click(uint id, const QString& action) {
        if (!QTest::qWaitFor([&] { return notifications->isOpen(id); })) return false;
        return _recorder.invoke(id, action);
    }

    test::NotificationRecorder _recorder;
    QDBusConnection _bus{QString()};
    QTemporaryDir dir;
    QDateTime now = QDateTime(QDate(2026, 12, 14), QTime(21, 30));
    std::optional<UiFixture> fx;
    std::unique_ptr<DesktopNotifications> notifications;
    std::unique_ptr<ReminderService> reminders;
    std::unique_ptr<TrackNotifier> tracks;
    std::unique_ptr<KeptSongService> kept;
    std::unique_ptr<ListenerAlerts> alerts;
};

QTEST_MAIN(TestListenerAlerts)
#include "test_listener_alerts.moc"
