// The desktop's Next and Previous on a private D-Bus session, driven by playerctl as a
// media key would, and the keyboard's Ctrl+Right and Ctrl+Left: every station plays its
// own tone from a stream of its own, so the stream that gets the connection is the
// station that is heard.
#include "playback/audio_service.h"
#include "private_bus.h"
#include "ui_fixture.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>

// Skips between stations from outside and from the keyboard, and checks that sound, player and
// interface agree on the result. The setup starts a private bus, gives each station a stream
// server of its own and joins a real audio handler to the shell. Every data row then notes the
// connection counts, sends one command and waits for a stream to gain a connection. The rows share
// one running player and each starts at the station where the row before ended, so their order
// matters.
Q_IMPORT_QML_PLUGIN(OlvaniFMPlugin)

using namespace olvani;
using namespace olvani::testing;

namespace {

const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");

}  // namespace

class TestDesktopControls : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void nextAndPreviousWrapOverAvailableStations_data();
    void nextAndPreviousWrapOverAvailableStations();

private:
    // Asks over the bus, as a desktop would, instead of reading the handler. A failed call gives
    // an invalid QVariant, which equals neither true nor false, so a missing service cannot pass
    // for "no".
    QVariant playerProperty(const QString& name);
    // The station whose stream got the last new connection; empty when none did.
    QString heard(const QHash<QString, int>& before);

    // Declared first and reset last: the player's service lives on this bus.
    std::unique_ptr<test::PrivateBus> _dbus;
    std::optional<UiFixture> fx;
    FmBaseHandler* _handler = nullptr;
    // One stream (and tone) per station of the evening.
    std::map<QString, std::unique_ptr<test::LoopbackStream>> _streams;
    QQuickItem* _shell = nullptr;
};

void TestDesktopControls::initTestCase() {
    _dbus = std::make_unique<test::PrivateBus>();
    QVERIFY(!_dbus->address().isEmpty());
    qputenv("DBUS_SESSION_BUS_ADDRESS", _dbus->address().toUtf8());
    qputenv("GSETTINGS_BACKEND", "memory");
    AudioPlayer::initBackend();

    fx.emplace();
    QVERIFY(fx->setUp());
    // remix is coming soon and klassik in maintenance: pop and rock can be played.
    QByteArray stations = fx->stationsDocument();
    double tone = 330;
    for (const QString& id : {u"remix"_qs, u"pop"_qs, u"rock"_qs, u"klassik"_qs}) {
        auto stream = std::make_unique<test::LoopbackStream>(test::makeMp3(2.0, tone += 110));
        QVERIFY(stream->listen());
        stations.replace((fx->stream->url({}) + u'/' + id).toUtf8(), stream->url().toUtf8());
        _streams[id] = std::move(stream);
    }
    fx->server.setResponse(stationsPath, ScriptedResponse::json(stations));

    _handler = AudioService::init([] { return new OlvaniAudioHandler(); });
    _handler->player()->setAudioSink(QStringLiteral("fakesink sync=true"));
    QCOMPARE(playerProperty(u"CanGoNext"_qs), QVariant(false));  // no stations yet

    LiveRadioConfig config;
    config.apiBaseUrl = config.streamBaseUrl = fx->server.baseUrl();
    config.pollPeriod = std::chrono::hours(1);
    fx->makeService(config, _handler);
    _shell = fx->load("import de.olvani.OlvaniFM\nMainShell {}\n", {1280, 800});
    QVERIFY(_shell);
    QVERIFY(fx->waitFor([this] { return UiFixture::find(_shell, QStringLiteral("card_pop")); }));
    QTRY_COMPARE(playerProperty(u"CanGoNext"_qs), QVariant(true));
    QCOMPARE(playerProperty(u"CanGoPrevious"_qs), QVariant(true));
}

void TestDesktopControls::cleanupTestCase() {
    _handler->wantPlaying = false;
    finish(_handler->stop());
    fx->handler->wantPlaying = false;
    fx->tearDown();
    fx.reset();
    _dbus.reset();
}

QVariant TestDesktopControls::playerProperty(const QString& name) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        AudioService::serviceName, kPath, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    call << QStringLiteral("org.mpris.MediaPlayer2.Player") << name;
    const QDBusReply<QDBusVariant> reply = QDBusConnection::sessionBus().call(call);
    return reply.isValid() ? reply.value().variant() : QVariant();
}

// Compares with the counts taken before the command, so connections from earlier rows do not
// matter. While no stream has gained one the result is empty and the caller keeps waiting.
QString TestDesktopControls::heard(const QHash<QString, int>& before) {
    QString station;
    for (const auto& [id, stream] : _streams)
        if (stream->connections() > before.value(id)) station = id;
    return station;
}

// The stations stand in the order remix, pop, rock, klassik, with only pop and rock playable. Next
// from rock thus passes klassik, wraps, passes remix and ends at pop. Run alone, "previous" would
// start at pop and reach rock instead of the expected pop.
void TestDesktopControls::nextAndPreviousWrapOverAvailableStations_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("expected");
    // From pop, the first available station, which the shell selects at first.
    QTest::newRow("media key next") << u"next"_qs << u"rock"_qs;
    QTest::newRow("next wraps past klassik and remix") << u"next"_qs << u"pop"_qs;
    QTest::newRow("previous wraps past remix") << u"previous"_qs << u"rock"_qs;
    QTest::newRow("previous") << u"previous"_qs << u"pop"_qs;
    QTest::newRow("Ctrl+Left wraps") << u"Ctrl+Left"_qs << u"rock"_qs;
    QTest::newRow("Ctrl+Right wraps") << u"Ctrl+Right"_qs << u"pop"_qs;
}

void TestDesktopControls::nextAndPreviousWrapOverAvailableStations() {
    QFETCH(QString, command);
    QFETCH(QString, expected);
    QHash<QString, int> before;
    for (const auto& [id, stream] : _streams) before[id] = stream->connections();

    if (command.startsWith(u"Ctrl")) {
        fx->window->requestActivate();
        QTest::keyClick(fx->window.get(), command.endsWith(u"Right") ? Qt::Key_Right : Qt::Key_Left,
                        Qt::ControlModifier);
    } else {
        test::playerctl({command});
    }
    QTRY_COMPARE_WITH_TIMEOUT(heard(before), expected, 10'000);
    QTRY_VERIFY_WITH_TIMEOUT(_handler->player()->playing(), 10'000);
    QCOMPARE(_handler->station()->id, expected);
    // The media controls say Playing once the new station is heard.
    QTRY_COMPARE_WITH_TIMEOUT(test::playerctl({u"status"_qs}), u"Playing"_qs, 10'000);
    QCOMPARE(fx->service->selectedId(), std::optional<QString>(expected));
}

QTEST_MAIN(TestDesktopControls)
#include "test_desktop_controls.moc"
