// The MPRIS2 service in a private D-Bus session, driven by playerctl like a desktop would.
#include "handler_fixture.h"
#include "loopback_stream.h"
#include "playback/audio_service.h"
#include "playback/fm_base_handler.h"
#include "private_bus.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace olvani;
using namespace olvani::test;

// Runs the real MPRIS service, handler and player in the test process and looks at them from two
// sides: through the bus, with playerctl, raw property reads or a watching connection, and
// directly through the handler. One bus, one service and one loopback stream serve the whole run.
// The cases therefore build on each other: the failing starts come first,
// registersWithTheInitialItem creates the service, and the later cases carry on with the player
// state and connection count left to them.
Q_DECLARE_METATYPE(olvani::test::Outage)

namespace {

constexpr int kTimeoutMs = kWaitMs;
const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");

// Records the PlaybackStatus values and media items the service announces, as a desktop
// shell listening on a connection of its own sees them.
class PropertiesWatcher : public QObject {
    Q_OBJECT
public:
    // The name keys Qt's table of connections: connecting under a name still in use hands back the
    // existing connection. Hence one watcher at a time, each case opening its own.
    explicit PropertiesWatcher(const QString& busAddress)
        : _bus(QDBusConnection::connectToBus(busAddress, QStringLiteral("desktop shell"))) {}
    // Frees the name for the next watcher; the connection closes once _bus, the last reference, is
    // gone too.
    ~PropertiesWatcher() override { QDBusConnection::disconnectFromBus(_bus.name()); }

    // May be called before the service exists, since the match is on its bus name;
    // registersWithTheInitialItem relies on that. False means the subscription failed, and the
    // lists would then stay empty, so callers check the result.
    bool listen() {
        // The slot is looked up by its text, so the three types must match both onChanged and the
        // signal's D-Bus signature, sa{sv}as; a mismatch shows only at run time.
        return _bus.connect(AudioService::serviceName, kPath,
                            QStringLiteral("org.freedesktop.DBus.Properties"),
                            QStringLiteral("PropertiesChanged"), this,
                            SLOT(onChanged(QString, QVariantMap, QStringList)));
    }

    // Announcements in order of arrival, repeats included, so that a case can compare the exact
    // sequence or prove that there was none.
    QStringList statuses;
    QStringList titles;

public slots:
    // PropertiesChanged is one signal for all interfaces at this path, so those of other
    // interfaces are dropped here. The third argument, the names of properties invalidated without
    // a value, is not used.
    void onChanged(const QString& interface, const QVariantMap& changed, const QStringList&) {
        if (interface != kPlayerInterface) return;
        // The map holds just the properties that changed; without this check a metadata change
        // would add an empty status.
        if (changed.contains(u"PlaybackStatus"_qs))
            statuses << changed.value(u"PlaybackStatus"_qs).toString();
        if (changed.contains(u"Metadata"_qs)) {
            // A map nested in a variant arrives still marshalled, as a QDBusArgument; qdbus_cast
            // unpacks it.
            const auto metadata = qdbus_cast<QVariantMap>(changed.value(u"Metadata"_qs));
            titles << metadata.value(u"xesam:title"_qs).toString();
        }
    }

private:
    QDBusConnection _bus;
};

// `playerctl metadata` prints one "player key value" line per entry.
QMap<QString, QString> metadataLines(const QString& output) {
    // "olvani_fm  xesam:title  Unter Strom" becomes the entry "xesam:title" with the value "Unter
    // Strom". A key that was not printed reads as an empty string from the map.
    QMap<QString, QString> shown;
    for (const QString& line : output.split(u'\n')) {
        // playerctl pads its columns with spaces; simplified() collapses them, so the split gives
        // no empty cells. Runs of spaces inside a value shrink to one as well.
        const QStringList cells = line.simplified().split(u' ');
        // Blank lines and entries without a value have fewer than three cells and are skipped, as
        // are lines of another player.
        if (cells.size() >= 3 && cells[0] == u"olvani_fm")
            shown.insert(cells[1], cells.mid(2).join(u' '));
    }
    return shown;
}

}  // namespace

// Qt Test runs the private slots in the order they are declared, and these cases need that order:
// moving one changes the state the next one starts from.
class TestMpris : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void initFailsWithoutSessionBus();
    void initFailsWhenTheNameIsTaken();
    void registersWithTheInitialItem();
    void metadataShowsWhatIsPlaying();
    void desktopControlsThePlayer();
    void statusStaysPlayingThroughAShortReconnect();
    void playPauseDuringAnOutagePauses_data();
    void playPauseDuringAnOutagePauses();
    void silentReconnectShowsAsPaused();
    void volumeAndRaise();

private:
    QString playerctl(const QStringList& args);
    QVariant property(const QString& name);
    // Usable from registersWithTheInitialItem on; before that instance() is null.
    FmBaseHandler* handler() { return AudioService::instance()->handler(); }

    std::unique_ptr<olvani::test::PrivateBus> _dbus;
    QString _address;
    // Never replaced during the run, so connections() counts across cases. Later cases compare
    // with a count taken at their start.
    std::unique_ptr<LoopbackStream> _stream;
    Station _station;
};

// The order matters: Qt opens the session bus once, at the first sessionBus() call, and keeps it,
// so the address must be in the environment by then.
void TestMpris::initTestCase() {
    _dbus = std::make_unique<olvani::test::PrivateBus>();
    _address = _dbus->address();
    QVERIFY(!_address.isEmpty());
    // playerctl, started from here, talks to the same private bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", _address.toUtf8());
    // GLib's settings would hold a bus connection of their own (through the HTTP source's
    // proxy settings), and GLib ends the process when that bus goes away at the end.
    qputenv("GSETTINGS_BACKEND", "memory");
    QVERIFY(QDBusConnection::sessionBus().isConnected());

    // Comes after GSETTINGS_BACKEND is set, because GLib picks its settings backend once, at first
    // use.
    AudioPlayer::initBackend();
    _stream = std::make_unique<LoopbackStream>(makeMp3(3.0));
    QVERIFY(_stream->listen());
    _station = playableStation(_stream->url());
}

void TestMpris::cleanupTestCase() {
    _dbus.reset();
}

QString TestMpris::playerctl(const QStringList& args) {
    return olvani::test::playerctl(args, kTimeoutMs);
}

// Reads one player property with a plain Get call, which keeps the D-Bus type that playerctl's
// printed text loses. A failed call gives an invalid QVariant, which equals neither true nor
// false, so a comparison fails even where false is expected.
QVariant TestMpris::property(const QString& name) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        AudioService::serviceName, kPath, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    call << kPlayerInterface << name;
    // Get wraps its result in a D-Bus variant, so it is unwrapped twice: once from the reply, once
    // from the QDBusVariant.
    QDBusReply<QDBusVariant> reply = QDBusConnection::sessionBus().call(call);
    return reply.isValid() ? reply.value().variant() : QVariant();
}

void TestMpris::initFailsWithoutSessionBus() {
    const QDBusConnection noBus = QDBusConnection::connectToBus(
        QStringLiteral("unix:path=/nonexistent/olvani-bus"), QStringLiteral("no-bus"));
    QVERIFY(!noBus.isConnected());
    // Counts calls of the factory: init has to reject the dead connection before it builds a
    // handler.
    int built = 0;
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, AudioService::init(
                                                     [&]() -> FmBaseHandler* {
                                                         ++built;
                                                         return new OlvaniAudioHandler();
                                                     },
                                                     {}, noBus));
    QCOMPARE(built, 0);
    QCOMPARE(AudioService::instance(), nullptr);
}

void TestMpris::initFailsWhenTheNameIsTaken() {
    QDBusConnection other = QDBusConnection::connectToBus(_address, QStringLiteral("other-player"));
    QVERIFY(other.registerService(AudioService::serviceName));
    // A QPointer turns null when its object is deleted, which lets the case see that the handler
    // is gone after init has thrown.
    QPointer<FmBaseHandler> built;
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, AudioService::init([&]() -> FmBaseHandler* {
                                 built = new OlvaniAudioHandler();
                                 return built;
                             }));
    QVERIFY(built.isNull());  // the half-started service leaves nothing behind
    QCOMPARE(AudioService::instance(), nullptr);
    // The next case registers the same name on this bus, so it must be free again.
    QVERIFY(other.unregisterService(AudioService::serviceName));
    QDBusConnection::disconnectFromBus(QStringLiteral("other-player"));
}

void TestMpris::registersWithTheInitialItem() {
    // The watcher has to listen before init, or the announcement of the initial item would be
    // missed.
    PropertiesWatcher desktop(_address);
    QVERIFY(desktop.listen());
    AudioServiceConfig config;
    config.desktopEntry = QStringLiteral("olvani-fm");
    FmBaseHandler* built = AudioService::init([] { return new OlvaniAudioHandler(); }, config);
    QVERIFY(qobject_cast<OlvaniAudioHandler*>(built));
    QCOMPARE(AudioService::instance()->handler(), built);
    // fakesink discards the audio but, with sync=true, takes it at the pace of the clock, so
    // playback runs in real time without a sound device.
    built->player()->setAudioSink(QStringLiteral("fakesink sync=true"));

    // The initial item reaches a desktop that watched for the player, and playerctl shows it.
    QTRY_COMPARE_WITH_TIMEOUT(desktop.titles, QStringList{u"Olvani FM"_qs}, kTimeoutMs);
    const auto shown = metadataLines(playerctl({QStringLiteral("metadata")}));
    QCOMPARE(shown.value(u"xesam:title"_qs), u"Olvani FM");
    QCOMPARE(shown.value(u"xesam:artist"_qs), u"Live Radio");
    QVERIFY(shown.value(u"mpris:artUrl"_qs).endsWith(u"/fm-logo.png"));
    QCOMPARE(playerctl({QStringLiteral("status")}), u"Stopped");
    // CanPlay is already true with no station loaded, so that the desktop offers its Play button;
    // the request below shows where it leads.
    QCOMPARE(property(u"CanPlay"_qs), QVariant(true));
    QCOMPARE(property(u"CanPause"_qs), QVariant(true));
    QCOMPARE(property(u"CanSeek"_qs), QVariant(false));
    QCOMPARE(property(u"CanControl"_qs), QVariant(true));

    // Play before any station asks the screens for the selected one; nothing plays by itself.
    QSignalSpy wanted(built, &FmBaseHandler::stationWanted);
    playerctl({QStringLiteral("play")});
    QTRY_COMPARE_WITH_TIMEOUT(wanted.size(), 1, kTimeoutMs);
    // The request was only passed on as a signal: neither the listener's intent nor the status
    // changes.
    QVERIFY(!built->wantPlaying);
    QCOMPARE(playerctl({QStringLiteral("status")}), u"Stopped");

    QDBusInterface root(AudioService::serviceName, kPath, QStringLiteral("org.mpris.MediaPlayer2"));
    QCOMPARE(root.property("Identity").toString(), u"Olvani FM");
    QCOMPARE(root.property("DesktopEntry").toString(), u"olvani-fm");
    QCOMPARE(root.property("CanRaise").toBool(), true);
}

void TestMpris::metadataShowsWhatIsPlaying() {
    handler()->wantPlaying = true;
    handler()->playStation(_station);
    QTRY_VERIFY_WITH_TIMEOUT(handler()->player()->playing(), kTimeoutMs);
    QCOMPARE(playerctl({QStringLiteral("status")}), u"Playing");
    QCOMPARE(property(u"CanPlay"_qs), QVariant(true));
    QCOMPARE(property(u"CanPause"_qs), QVariant(true));
    // Kept for the comparison below: a new title within the same stream must get a new track id,
    // by which a desktop tells tracks apart.
    const QString before = playerctl({QStringLiteral("metadata"), QStringLiteral("mpris:trackid")});

    handler()->updateNowPlaying(u"Unter Strom"_qs, u"Die Ampere"_qs);

    const auto shown = metadataLines(playerctl({QStringLiteral("metadata")}));
    QCOMPARE(shown.value(u"xesam:title"_qs), u"Unter Strom");
    // The artist field carries three parts, artist, station and player name, while the album holds
    // the station alone.
    QCOMPARE(shown.value(u"xesam:artist"_qs), u"Die Ampere · Olvani Rock · Olvani FM");
    QCOMPARE(shown.value(u"xesam:album"_qs), u"Olvani Rock");
    QCOMPARE(shown.value(u"xesam:genre"_qs), u"Rock");
    QVERIFY(shown.value(u"mpris:artUrl"_qs).endsWith(u"/fm-logo.png"));
    QVERIFY(shown.value(u"mpris:trackid"_qs).contains(u"/de/olvani/olvani_fm/track/"));
    QVERIFY(shown.value(u"mpris:trackid"_qs) != before);

    // The raw value shows what playerctl's text cannot: the artist is a list, as MPRIS requires,
    // with the joined text as its single element.
    const QVariantMap metadata = qdbus_cast<QVariantMap>(property(u"Metadata"_qs));
    QCOMPARE(metadata.value(u"xesam:artist"_qs).toStringList(),
             QStringList{u"Die Ampere · Olvani Rock · Olvani FM"_qs});
}

void TestMpris::desktopControlsThePlayer() {
    QTRY_VERIFY_WITH_TIMEOUT(handler()->player()->playing(), kTimeoutMs);
    PropertiesWatcher watcher(_address);
    QVERIFY(watcher.listen());

    playerctl({QStringLiteral("pause")});
    QTRY_VERIFY_WITH_TIMEOUT(!handler()->player()->playing(), kTimeoutMs);
    // A pause from the desktop is the listener's own, so the intent goes too, unlike in an outage.
    QVERIFY(!handler()->wantPlaying);
    QCOMPARE(playerctl({QStringLiteral("status")}), u"Paused");
    QTRY_VERIFY_WITH_TIMEOUT(watcher.statuses.contains(u"Paused"_qs), kTimeoutMs);

    // Play resumes the station played last, from the stream still loaded.
    playerctl({QStringLiteral("play")});
    QTRY_VERIFY_WITH_TIMEOUT(handler()->player()->playing(), kTimeoutMs);
    QVERIFY(handler()->wantPlaying);
    QCOMPARE(playerctl({QStringLiteral("status")}), u"Playing");
    // Still the connection opened in metadataShowsWhatIsPlaying: pause and play did not reload the
    // stream.
    QCOMPARE(_stream->connections(), 1);

    playerctl({QStringLiteral("play-pause")});
    QTRY_VERIFY_WITH_TIMEOUT(!handler()->player()->playing(), kTimeoutMs);
    playerctl({QStringLiteral("play-pause")});
    QTRY_VERIFY_WITH_TIMEOUT(handler()->player()->playing(), kTimeoutMs);

    playerctl({QStringLiteral("stop")});
    // Stop unloads the stream, unlike pause, which is why the status is "Stopped" and the next
    // play needs a second connection.
    QTRY_COMPARE_WITH_TIMEOUT(handler()->player()->processingState(), ProcessingState::idle,
                              kTimeoutMs);
    QVERIFY(!handler()->wantPlaying);
    QCOMPARE(playerctl({QStringLiteral("status")}), u"Stopped");

    // After stop, Play loads the station afresh.
    playerctl({QStringLiteral("play")});
    QTRY_VERIFY_WITH_TIMEOUT(handler()->player()->playing(), kTimeoutMs);
    QCOMPARE(_stream->connections(), 2);
}

// A reconnect that brings the sound back within a moment shows as "Playing" throughout:
// the drop, the wait and the reload alike.
void TestMpris::statusStaysPlayingThroughAShortReconnect() {
    QTRY_VERIFY_WITH_TIMEOUT(playingAndReady(*handler()), kTimeoutMs);
    PropertiesWatcher watcher(_address);
    QVERIFY(watcher.listen());
    QSignalSpy scheduled(handler(), &FmBaseHandler::reconnectScheduled);
    const int connections = _stream->connections();
    // The first back-off step is 1 s, so 0.2 puts the attempt about 200 ms after the drop. The
    // handler is shared, so the scale stays until a later case sets its own.
    handler()->reconnectDelayScale = 0.2;

    _stream->dropConnections();
    QTRY_COMPARE_WITH_TIMEOUT(scheduled.size(), 1, kTimeoutMs);
    // The player itself has stopped, yet the status below still says "Playing": it does not simply
    // mirror the player.
    QVERIFY(!handler()->player()->playing());
    QCOMPARE(playerctl({QStringLiteral("status")}), u"Playing");
    QTRY_COMPARE_WITH_TIMEOUT(_stream->connections(), connections + 1, kTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(playingAndReady(*handler()), kTimeoutMs);
    QCOMPARE(playerctl({QStringLiteral("status")}), u"Playing");
    QCOMPARE(watcher.statuses, QStringList());  // never announced anything else
}

// The intent ends in both rows, but the status differs: a stalled stream ends as "Paused", a
// dropped one as "Stopped".
void TestMpris::playPauseDuringAnOutagePauses_data() {
    QTest::addColumn<Outage>("outage");
    QTest::addColumn<QString>("statusAfter");
    QTest::newRow("buffering") << Outage::buffering << u"Paused"_qs;
    QTest::newRow("waiting to reconnect") << Outage::reconnectWait << u"Stopped"_qs;
}

// The media key during an outage that still shows as playing pauses, instead of starting
// one more reconnect.
void TestMpris::playPauseDuringAnOutagePauses() {
    QFETCH(Outage, outage);
    QFETCH(QString, statusAfter);
    handler()->reconnectDelayScale = 1000.0;  // no reconnect fires by itself
    // Keeps the status at "Playing" however slow the machine is. Once it turned to "Paused", the
    // same key would mean Play and start an attempt.
    handler()->silenceGrace = std::chrono::hours(1);
    // Runs on an early return from a failed check as well; silentReconnectShowsAsPaused needs the
    // normal grace on the same handler.
    auto restore = qScopeGuard([this] { handler()->silenceGrace = FmBaseHandler::kSilenceGrace; });
    QVERIFY(playToReady(*handler(), *_stream));
    QVERIFY(enterOutage(outage, *handler(), *_stream));
    QCOMPARE(playerctl({QStringLiteral("status")}), u"Playing");
    const int connections = _stream->connections();

    playerctl({QStringLiteral("play-pause")});
    QTRY_VERIFY_WITH_TIMEOUT(!handler()->wantPlaying, kTimeoutMs);
    QCOMPARE(playerctl({QStringLiteral("status")}), statusAfter);
    QVERIFY(!handler()->reconnectTimer() || !handler()->reconnectTimer()->isActive());
    // Lets data flow again; the second of waiting shows that a refilled buffer does not undo the
    // pause.
    _stream->setStalled(false);
    QTest::qWait(1000);
    QVERIFY(!handler()->player()->playing());
    QCOMPARE(_stream->connections(), connections);
}

// A reconnect that stays silent shows as "Paused", with the listener's intent kept: the
// reconnect goes on, the panel's button (now Play) tries at once, and "Playing" comes back
// with the sound.
void TestMpris::silentReconnectShowsAsPaused() {
    handler()->reconnectDelayScale = 1000.0;  // the attempt comes only when asked for
    // A probe that finds the station starts the attempt at once, so the probes have to be held
    // back along with the timer.
    handler()->probeIntervalScale = 1000.0;
    QVERIFY(playToReady(*handler(), *_stream));
    QTRY_VERIFY_WITH_TIMEOUT(handler()->player()->soundFlowing(), kTimeoutMs);
    // Created once sound flows, so the "Playing" of the start is not in its list and the first
    // entry is the change to "Paused".
    PropertiesWatcher watcher(_address);
    QVERIFY(watcher.listen());
    QVERIFY(enterOutage(Outage::reconnectWait, *handler(), *_stream));
    const int connections = _stream->connections();

    QTRY_COMPARE_WITH_TIMEOUT(watcher.statuses, QStringList{u"Paused"_qs}, kTimeoutMs);
    QCOMPARE(playerctl({QStringLiteral("status")}), u"Paused");
    QVERIFY(handler()->wantPlaying);
    QVERIFY(handler()->reconnectTimer()->isActive());

    // The status is "Paused" now, so the toggle means Play and runs the waiting attempt instead of
    // ending it.
    playerctl({QStringLiteral("play-pause")});
    QTRY_COMPARE_WITH_TIMEOUT(_stream->connections(), connections + 1, kTimeoutMs);
    // The whole sequence is compared, so an extra flicker between the two would fail. The
    // parentheses keep the macro from splitting the list at its comma.
    QTRY_COMPARE_WITH_TIMEOUT(watcher.statuses, (QStringList{u"Paused"_qs, u"Playing"_qs}),
                              kTimeoutMs);
    QVERIFY(handler()->player()->soundFlowing());
    QVERIFY(!handler()->reconnecting());
}

void TestMpris::volumeAndRaise() {
    playerctl({QStringLiteral("volume"), QStringLiteral("0.25")});
    QTRY_COMPARE_WITH_TIMEOUT(handler()->player()->volume(), 0.25, kTimeoutMs);
    // The other direction: a volume set inside the app must be what the desktop reads.
    handler()->setVolume(0.5);
    QCOMPARE(playerctl({QStringLiteral("volume")}).toDouble(), 0.5);

    QSignalSpy raised(AudioService::instance(), &AudioService::raiseRequested);
    // playerctl has no command for Raise, hence gdbus. It is started without blocking, because
    // this process has to run its event loop to answer the call; raised.wait() does that.
    QProcess gdbus;
    gdbus.start(QStringLiteral("gdbus"),
                {QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"),
                 AudioService::serviceName, QStringLiteral("--object-path"), kPath,
                 QStringLiteral("--method"), QStringLiteral("org.mpris.MediaPlayer2.Raise")});
    QVERIFY(raised.wait(kTimeoutMs));
    // Destroying a QProcess that still runs kills it, so the case waits for its exit.
    QTRY_COMPARE_WITH_TIMEOUT(gdbus.state(), QProcess::NotRunning, kTimeoutMs);
}

QTEST_GUILESS_MAIN(TestMpris)
#include "test_mpris.moc"
