// What the listener keeps across runs and what the desktop shows them: show reminders and
// track notifications against a real notification service on a private bus, and the files
// of reminders and kept songs across a restart and a kill during a write.
#include "data/desktop_notifications.h"
#include "data/kept_song_service.h"
#include "data/reminder_service.h"
#include "data/track_notifier.h"
#include "notification_recorder.h"

#include <QDir>
#include <QJsonArray>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace olvani;
using namespace std::chrono_literals;

namespace {
// Drives the reminder, track and kept-song services through their public calls, then checks what
// the recorder logged or what a fresh service reads back from the file. One recorder and one bus
// connection, set up before the first test, serve all the notification tests, so those count calls
// from a baseline. A restart is played by destroying one service and building another on the same
// path. The kill test starts this same binary as a child, which main sends into an endless writing
// loop instead of the tests.
const QString appId = QStringLiteral("de.olvani.test");

// Its weekday matches monday(), so the clock times in the tests fall on the day of this show. Each
// call builds an equal slot, which is enough to find a reminder again through modeOf.
ShowSlot rockShow() {
    return {u"Montag"_qs, u"20:00"_qs, u"22:00"_qs, u"Rock am Montag"_qs, u"Tim Hagen"_qs};
}
// Monday 2026-12-14.
QDateTime monday(int hour, int minute, int second = 0) {
    return QDateTime(QDate(2026, 12, 14), QTime(hour, minute, second));
}
// The time is taken at each call, so two songs with the same number can differ in it. Removing by
// the key of a newly built song relies on the key matching all the same.
KeptSong songNumber(int i) {
    return {u"Artist"_qs, u"Song "_qs + QString::number(i), u"rock"_qs, u"Olvani Rock"_qs,
            QDateTime::currentDateTime()};
}

// Run as a child: keeps writing the list of `kind` to `file` until it is killed.
[[noreturn]] void writeForever(const QString& kind, const QString& file) {
    // The service is built anew in each round, so the child keeps loading the list as well as
    // writing it, and a kill can land in either.
    for (int i = 0;; ++i) {
        if (kind == u"kept songs") {
            KeptSongService songs(file);
            songs.keep(songNumber(i));
        } else {
            ReminderService reminders(nullptr, file);
            ShowSlot slot = rockShow();
            // The number makes each slot a different show, but only 400 of them: round 400 uses
            // the name of round 0 again.
            slot.show += QString::number(i % 400);
            reminders.setReminder(slot, u"rock"_qs, u"Olvani Rock"_qs,
                                  ReminderService::Mode::weekly);
        }
    }
}
}  // namespace

class TestUserFeatures : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this once before the other slots. The recorder has to be started first, because
    // its bus address is what the client connects to.
    void initTestCase() {
        QVERIFY2(_recorder.start(), qPrintable(_recorder.error()));
        _bus = QDBusConnection::connectToBus(_recorder.busAddress(), u"client"_qs);
        QVERIFY(_bus.isConnected());
    }

    void reminderFiresOnceAtItsMinuteWithItsAction() {
        QTemporaryDir dir;
        DesktopNotifications notifications(appId, _bus);
        QDateTime now = monday(19, 0);
        // The service reads its clock through the lambda, so assigning to now moves its time and
        // check() acts on it without real waiting.
        ReminderService service(&notifications, dir.filePath(u"reminders.json"_qs),
                                [&] { return now; });
        service.setReminder(rockShow(), u"rock"_qs, u"Olvani Rock"_qs, ReminderService::Mode::once);
        // The recorder is shared by the tests, so its total may include earlier calls; only the
        // growth from here counts.
        const qsizetype before = _recorder.calls().size();

        now = monday(19, 54, 59);
        service.check();
        // Messages cross the bus asynchronously. Without this wait the count could match simply
        // because a wrong notification had not arrived yet.
        QTest::qWait(200);
        QCOMPARE(_recorder.calls().size(), before);

        // The reminder is due five minutes before the start: 20:00 gives 19:55:00, and 19:54:59
        // above is still too early.
        now = monday(19, 55, 0);
        service.check();
        QTRY_COMPARE(_recorder.calls().size(), before + 1);
        const QJsonObject call = _recorder.calls().last();
        QCOMPARE(call[u"summary"_qs].toString(), u"Gleich auf Olvani Rock: Rock am Montag (20:00)"_qs);
        // Actions are a flat list of id and label in turn; the id "listen" is what comes back when
        // the button is pressed.
        QCOMPARE(call[u"actions"_qs].toArray(), (QJsonArray{u"listen"_qs, u"Jetzt hören"_qs}));
        QCOMPARE(call[u"hints"_qs].toObject()[u"desktop-entry"_qs].toString(), appId);
        // Once: it is gone now, and nothing comes again.
        QCOMPARE(service.modeOf(rockShow()), ReminderService::Mode::none);
        // 19:57 is still before the show starts, so the silence cannot come from the show having
        // begun.
        now = monday(19, 57);
        service.check();
        QTest::qWait(200);
        QCOMPARE(_recorder.calls().size(), before + 1);

        QSignalSpy listen(&service, &ReminderService::listenRequested);
        // The recorder can log the call before the client has read the reply with its id. The
        // action is sent only once the client knows the notification as open.
        QTRY_VERIFY(notifications.isOpen(uint(call[u"id"_qs].toInteger())));  // answered
        QVERIFY(_recorder.invoke(uint(call[u"id"_qs].toInteger()), u"listen"_qs));
        QTRY_COMPARE(listen.count(), 1);
        QCOMPARE(listen.first().first().toString(), u"rock"_qs);
    }

    // Weekly reminders stay; one whose time passed while the app was not running, or while
    // the machine slept through the start of the show, is not sent late.
    void weeklyStaysAndLateOnesAreNotSent() {
        QTemporaryDir dir;
        DesktopNotifications notifications(appId, _bus);
        const QString file = dir.filePath(u"reminders.json"_qs);
        QDateTime now = monday(19, 0);
        {
            // The inner block destroys this service before the next one loads the file, so only
            // one of them can send.
            ReminderService set(&notifications, file, [&] { return now; });
            set.setReminder(rockShow(), u"rock"_qs, u"Olvani Rock"_qs,
                            ReminderService::Mode::weekly);
        }
        const qsizetype before = _recorder.calls().size();
        now = monday(19, 56);  // started after the reminder's minute
        ReminderService late(&notifications, file, [&] { return now; });
        now = monday(19, 58);
        late.check();
        // A check at 19:50 a week later puts the last look before the due minute; the next at
        // 20:01 then jumps over both 19:55 and the start.
        now = monday(19, 50).addDays(7);
        late.check();
        now = monday(20, 1).addDays(7);  // slept from 19:50 until after the start
        late.check();
        QTest::qWait(200);
        QCOMPARE(_recorder.calls().size(), before);
        QCOMPARE(late.modeOf(rockShow()), ReminderService::Mode::weekly);
        // The third Monday at 19:55 sends normally, so the missed weeks did not use up the weekly
        // reminder.
        now = monday(19, 55).addDays(14);
        late.check();
        QTRY_COMPARE(_recorder.calls().size(), before + 1);
    }

    void remindersSurviveARestartAndFollowTheSchedule() {
        QTemporaryDir dir;
        const QString file = dir.filePath(u"reminders.json"_qs);
        ShowSlot other{u"Dienstag"_qs, u"19:00"_qs, u"21:00"_qs, u"Schlagerabend"_qs, u"Gitte"_qs};
        {
            ReminderService first(nullptr, file);
            first.setReminder(rockShow(), u"rock"_qs, u"Olvani Rock"_qs,
                              ReminderService::Mode::weekly);
            first.setReminder(other, u"schlager"_qs, u"Olvani Schlager"_qs,
                              ReminderService::Mode::once);
        }
        ReminderService next(nullptr, file);
        QCOMPARE(next.modeOf(rockShow()), ReminderService::Mode::weekly);
        QCOMPARE(next.modeOf(other), ReminderService::Mode::once);

        // Has to be registered before onSchedule logs the line; Qt Test also fails the test if the
        // expected message never comes.
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(u"reminder dropped.*Schlagerabend"_qs));
        next.onSchedule({rockShow()});
        QCOMPARE(next.reminders().size(), 1);
        // A further service on the same file shows that the drop was written to disk and not just
        // made in memory.
        QCOMPARE(ReminderService(nullptr, file).reminders().size(), 1);
    }

    void trackNotificationsReplaceOneAndStayCalm() {
        DesktopNotifications notifications(appId, _bus);
        // The 400 ms are the least spacing between two notifications; the waits below are chosen
        // around it.
        TrackNotifier notifier(&notifications, 400ms);
        notifier.setWindowActive(false);
        const qsizetype before = _recorder.calls().size();
        const auto shown = [&] { return _recorder.calls().size() - before; };

        notifier.setTrack(u"Olvani Rock"_qs, u"Band"_qs, u"Erster"_qs, true);
        QTest::qWait(200);
        QCOMPARE(shown(), 0);  // switched off by default
        notifier.setEnabled(true);
        // No new track is set after enabling, so this one comes from the track that was set while
        // notifications were off.
        QTRY_COMPARE(shown(), 1);
        QJsonObject first = _recorder.calls().last();
        QCOMPARE(first[u"summary"_qs].toString(), u"Band – Erster"_qs);
        QCOMPARE(first[u"body"_qs].toString(), u"Olvani Rock"_qs);
        // In the notification protocol 0 means a new notification, and any other value names the
        // one to replace.
        QCOMPARE(first[u"replacesId"_qs].toInteger(), 0);
        QCOMPARE(first[u"actions"_qs].toArray(),
                 (QJsonArray{u"keep"_qs, u"Merken"_qs, u"pause"_qs, u"Pause"_qs}));
        // The id arrives with the service's reply. It has to be known before the next track, or
        // there would be nothing to replace.
        QTRY_VERIFY(notifier.notificationId() != 0);

        notifier.setTrack(u"Olvani Rock"_qs, u"band"_qs, u"ERSTER "_qs, true);  // the same
        notifier.setTrack(u"Olvani Rock"_qs, std::nullopt, u"Unknown"_qs, true);  // placeholder
        notifier.setTrack(u"Olvani Rock"_qs, u"Band"_qs, u"Zweiter"_qs, true);  // too soon
        QTest::qWait(100);
        // 100 ms is inside the 400 ms spacing, so the third track is held back. The summary
        // checked below shows that it was kept and sent later.
        QCOMPARE(shown(), 1);
        QTRY_COMPARE(shown(), 2);  // once the spacing is over, in place of the first
        const QJsonObject second = _recorder.calls().last();
        QCOMPARE(second[u"summary"_qs].toString(), u"Band – Zweiter"_qs);
        QCOMPARE(second[u"replacesId"_qs].toInteger(), first[u"id"_qs].toInteger());
        QCOMPARE(second[u"id"_qs].toInteger(), first[u"id"_qs].toInteger());

        // 450 ms outlasts the spacing, so the silence that follows is due to the active window
        // alone.
        QTest::qWait(450);
        notifier.setWindowActive(true);
        notifier.setTrack(u"Olvani Rock"_qs, u"Band"_qs, u"Dritter"_qs, true);
        QTest::qWait(200);
        QCOMPARE(shown(), 2);  // the listener looks at the window

        QSignalSpy keep(&notifier, &TrackNotifier::keepRequested);
        QSignalSpy pause(&notifier, &TrackNotifier::pauseRequested);
        QVERIFY(_recorder.invoke(notifier.notificationId(), u"keep"_qs));
        QTRY_COMPARE(keep.count(), 1);
        QCOMPARE(pause.count(), 0);
    }

    // A kill at any moment of a write leaves the last complete list, never a broken file.
    void killDuringWriteKeepsAValidFile_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("kept songs") << u"kept songs"_qs;
        QTest::newRow("reminders") << u"reminders"_qs;
    }
    // Each round starts a writer on the same file, kills it after a random delay and loads the
    // result with the real service. Later rounds therefore go on from a file that has already
    // survived a kill.
    void killDuringWriteKeepsAValidFile() {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString file = dir.filePath(u"list.json"_qs);
        for (int round = 0; round < 8; ++round) {
            QProcess writer;
            writer.start(QCoreApplication::applicationFilePath(),
                         {u"--write-forever"_qs, kind, file});
            QVERIFY(writer.waitForStarted());
            // This only really waits in the first round; afterwards the file is there from the
            // round before.
            QTRY_VERIFY(QFile::exists(file));
            // The upper bound is exclusive, so the delay is 5 to 59 ms and the kills land at
            // different points of the write.
            QTest::qWait(QRandomGenerator::global()->bounded(5, 60));
            ::kill(pid_t(writer.processId()), SIGKILL);
            // The writer must be gone before the file is read, so that nothing changes it during
            // the checks.
            QVERIFY(writer.waitForFinished());

            const qsizetype count = kind == u"kept songs"
                                        ? KeptSongService(file).songs().size()
                                        : ReminderService(nullptr, file).reminders().size();
            QVERIFY2(count > 0, qPrintable(u"round "_qs + QString::number(round)));
            // Listed after the service has loaded the file, so a second file that it or the writer
            // left under a visible name would show up here.
            const QStringList names = QDir(dir.path()).entryList(QDir::Files);
            QCOMPARE(names, QStringList{u"list.json"_qs});  // nothing damaged, nothing left
        }
    }

    void keptSongsSurviveARestart() {
        QTemporaryDir dir;
        const QString file = dir.filePath(u"kept.json"_qs);
        {
            KeptSongService songs(file);
            songs.keep(songNumber(1));
            songs.keep(songNumber(2));
            songs.remove(songNumber(1).key());
        }
        KeptSongService again(file);
        QCOMPARE(again.songs().size(), 1);
        QCOMPARE(again.songs().first().title, u"Song 2"_qs);
        QString error;
        QVERIFY(again.exportTo(dir.filePath(u"export.txt"_qs), &error));
        QFile exported(dir.filePath(u"export.txt"_qs));
        QVERIFY(exported.open(QIODevice::ReadOnly));
        // Checks only up to the comma, because the song carries the time of the run, which differs
        // each time.
        QVERIFY(exported.readAll().contains("Artist – Song 2 (Olvani Rock, "));
    }

private:
    test::NotificationRecorder _recorder;
    // QDBusConnection has no default constructor; the empty name holds the place until
    // initTestCase assigns the real connection.
    QDBusConnection _bus{QString()};
};

int main(int argc, char** argv) {
    // Checked before qExec, which would otherwise take these arguments as its own. The name,
    // option, kind and file make four, and writeForever never returns to the code below.
    if (argc == 4 && qstrcmp(argv[1], "--write-forever") == 0) {
        QCoreApplication app(argc, argv);
        writeForever(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    QCoreApplication app(argc, argv);
    TestUserFeatures test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_user_features.moc"
