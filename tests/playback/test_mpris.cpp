// The MPRIS2 service in a private D-Bus session, driven by playerctl like a desktop would.
#include "loopback_stream.h"
#include "playback/audio_service.h"
#include "playback/fm_base_handler.h"
#include "private_bus.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace olvani;
using olvani::test::LoopbackStream;

namespace {

constexpr int kTimeoutMs = 10000;
const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");

// Records the PlaybackStatus values the service announces.
class PropertiesWatcher : public QObject {
    Q_OBJECT
public:
    QStringList statuses;

public slots:
    void onChanged(const QString& interface, const QVariantMap& changed, const QStringList&) {
        if (interface == kPlayerInterface && changed.contains(u"PlaybackStatus"_qs))
            statuses << changed.value(u"PlaybackStatus"_qs).toString();
    }
};

}  // namespace

class TestMpris : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void initFailsWithoutSessionBus();
    void initFailsWhenTheNameIsTaken();
    void registersBeforeAnyStation();
    void metadataShowsWhatIsPlaying();
    void desktopControlsThePlayer();
    void statusFollowsADroppedStream();
    void volumeAndRaise();

private:
    QString playerctl(const QStringList& args);
    QVariant property(const QString& name);
    FmBaseHandler* handler() { return AudioService::instance()->handler(); }

    std::unique_ptr<olvani::test::PrivateBus> _dbus;
    QString _address;
    std::unique_ptr<LoopbackStream> _stream;
    Station _station;
};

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

    AudioPlayer::initBackend();
    _stream = std::make_unique<LoopbackStream>(olvani::test::makeMp3(3.0));
    QVERIFY(_stream->listen());
    _station.id = QStringLiteral("rock");
    _station.name = QStringLiteral("Olvani Rock");
    _station.genre = QStringLiteral("Rock");
    _station.streamUrl = _stream->url();
}

void TestMpris::cleanupTestCase() {
    _dbus.reset();
}

QString TestMpris::playerctl(const QStringList& args) {
    QProcess process;
    process.start(QStringLiteral("playerctl"),
                  QStringList{QStringLiteral("-p"), QStringLiteral("olvani_fm")} + args);
    // Our own event loop must run meanwhile: it answers playerctl's calls.
    if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, kTimeoutMs))
        return QStringLiteral("<timed out>");
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

QVariant TestMpris::property(const QString& name) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        AudioService::serviceName, kPath, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    call << kPlayerInterface << name;
    QDBusReply<QDBusVariant> reply = QDBusConnection::sessionBus().call(call);
    return reply.isValid() ? reply.value().variant() : QVariant();
}

void TestMpris::initFailsWithoutSessionBus() {
    const QDBusConnection noBus = QDBusConnection::connectToBus(
        QStringLiteral("unix:path=/nonexistent/olvani-bus"), QStringLiteral("no-bus"));
    QVERIFY(!noBus.isConnected());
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
    QPointer<FmBaseHandler> built;
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, AudioService::init([&]() -> FmBaseHandler* {
                                 built = new OlvaniAudioHandler();
                                 return built;
                             }));
    QVERIFY(built.isNull());  // the half-started service leaves nothing behind
    QCOMPARE(AudioService::instance(), nullptr);
    QVERIFY(other.unregisterService(AudioService::serviceName));
    QDBusConnection::disconnectFromBus(QStringLiteral("other-player"));
}

void TestMpris::registersBeforeAnyStation() {
    AudioServiceConfig config;
    config.desktopEntry = QStringLiteral("olvani-fm");
    FmBaseHandler* built = AudioService::init([] { return new OlvaniAudioHandler(); }, config);
    QVERIFY(qobject_cast<OlvaniAudioHandler*>(built));
    QCOMPARE(AudioService::instance()->handler(), built);
    built->player()->setAudioSink(QStringLiteral("fakesink sync=true"));

    QCOMPARE(playerctl({QStringLiteral("status")}), u"Stopped");
    QCOMPARE(property(u"CanPlay"_qs), QVariant(false));
    QCOMPARE(property(u"CanPause"_qs), QVariant(false));
    QCOMPARE(property(u"CanSeek"_qs), QVariant(false));
    QCOMPARE(property(u"CanControl"_qs), QVariant(true));
    // playerctl shows no metadata of a stopped player; the property holds the initial item.
    const QVariantMap metadata = qdbus_cast<QVariantMap>(property(u"Metadata"_qs));
    QCOMPARE(metadata.value(u"xesam:title"_qs).toString(), u"Olvani FM");
    QCOMPARE(metadata.value(u"xesam:artist"_qs).toStringList(), QStringList{u"Live Radio"_qs});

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
    const QString before = playerctl({QStringLiteral("metadata"), QStringLiteral("mpris:trackid")});

    handler()->updateNowPlaying(u"Unter Strom"_qs, u"Die Ampere"_qs);

    // `playerctl metadata` prints one "player key value" line per entry.
    QMap<QString, QString> shown;
    const QStringList lines = playerctl({QStringLiteral("metadata")}).split(u'\n');
    for (const QString& line : lines) {
        const QStringList cells = line.simplified().split(u' ');
        if (cells.size() >= 3 && cells[0] == u"olvani_fm")
            shown.insert(cells[1], cells.mid(2).join(u' '));
    }
    QCOMPARE(shown.value(u"xesam:title"_qs), u"Unter Strom");
    QCOMPARE(shown.value(u"xesam:artist"_qs), u"Die Ampere · Olvani Rock · Olvani FM");
    QCOMPARE(shown.value(u"xesam:album"_qs), u"Olvani Rock");
    QCOMPARE(shown.value(u"xesam:genre"_qs), u"Rock");
    QVERIFY(shown.value(u"mpris:artUrl"_qs).endsWith(u"/fm-logo.png"));
    QVERIFY(shown.value(u"mpris:trackid"_qs).contains(u"/de/olvani/olvani_fm/track/"));
    QVERIFY(shown.value(u"mpris:trackid"_qs) != before);

    const QVariantMap metadata = qdbus_cast<QVariantMap>(property(u"Metadata"_qs));
    QCOMPARE(metadata.value(u"xesam:artist"_qs).toStringList(),
             QStringList{u"Die Ampere · Olvani Rock · Olvani FM"_qs});
}

void TestMpris::desktopControlsThePlayer() {
    QTRY_VERIFY_WITH_TIMEOUT(handler()->player()->playing(), kTimeoutMs);
    PropertiesWatcher watcher;
    QVERIFY(QDBusConnection::sessionBus().connect(
        AudioService::serviceName, kPath, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("PropertiesChanged"), &watcher,
        SLOT(onChanged(QString, QVariantMap, QStringList))));

    playerctl({QStringLiteral("pause")});
    QTRY_VERIFY_WITH_TIMEOUT(!handler()->player()->playing(), kTimeoutMs);
    QVERIFY(!handler()->wantPlaying);
    QCOMPARE(playerctl({QStringLiteral("status")}), u"Paused");
    QTRY_VERIFY_WITH_TIMEOUT(watcher.statuses.contains(u"Paused"_qs), kTimeoutMs);

    // Play resumes the station played last, from the stream still loaded.
    playerctl({QStringLiteral("play")});
    QTRY_VERIFY_WITH_TIMEOUT(handler()->player()->playing(), kTimeoutMs);
    QVERIFY(handler()->wantPlaying);
    QCOMPARE(playerctl({QStringLiteral("status")}), u"Playing");
    QCOMPARE(_stream->connections(), 1);

    playerctl({QStringLiteral("play-pause")});
    QTRY_VERIFY_WITH_TIMEOUT(!handler()->player()->playing(), kTimeoutMs);
    playerctl({QStringLiteral("play-pause")});
    QTRY_VERIFY_WITH_TIMEOUT(handler()->player()->playing(), kTimeoutMs);

    playerctl({QStringLiteral("stop")});
    QTRY_COMPARE_WITH_TIMEOUT(handler()->player()->processingState(), ProcessingState::idle,
                              kTimeoutMs);
    QVERIFY(!handler()->wantPlaying);
    QCOMPARE(playerctl({QStringLiteral("status")}), u"Stopped");

    // After stop, Play loads the station afresh.
    playerctl({QStringLiteral("play")});
    QTRY_VERIFY_WITH_TIMEOUT(handler()->player()->playing(), kTimeoutMs);
    QCOMPARE(_stream->connections(), 2);
}

void TestMpris::statusFollowsADroppedStream() {
    QTRY_VERIFY_WITH_TIMEOUT(handler()->player()->playing(), kTimeoutMs);
    _stream->dropConnections();
    QTRY_VERIFY_WITH_TIMEOUT(!handler()->player()->playing(), kTimeoutMs);
    QCOMPARE(playerctl({QStringLiteral("status")}), u"Stopped");
}

void TestMpris::volumeAndRaise() {
    playerctl({QStringLiteral("volume"), QStringLiteral("0.25")});
    QTRY_COMPARE_WITH_TIMEOUT(handler()->player()->volume(), 0.25, kTimeoutMs);
    handler()->setVolume(0.5);
    QCOMPARE(playerctl({QStringLiteral("volume")}).toDouble(), 0.5);

    QSignalSpy raised(AudioService::instance(), &AudioService::raiseRequested);
    QProcess gdbus;
    gdbus.start(QStringLiteral("gdbus"),
                {QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"),
                 AudioService::serviceName, QStringLiteral("--object-path"), kPath,
                 QStringLiteral("--method"), QStringLiteral("org.mpris.MediaPlayer2.Raise")});
    QVERIFY(raised.wait(kTimeoutMs));
    QTRY_COMPARE_WITH_TIMEOUT(gdbus.state(), QProcess::NotRunning, kTimeoutMs);
}

QTEST_GUILESS_MAIN(TestMpris)
#include "test_mpris.moc"
