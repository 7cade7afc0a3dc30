// The handler as a desktop session sees it: the sleep inhibitor against a logind of the
// test's own on a private bus (a D-Bus service answering Inhibit with a real pipe, as
// logind does, and sending PrepareForSleep), waking up, and the network coming back.
#include "handler_fixture.h"
#include "loopback_stream.h"
#include "playback/audio_player.h"
#include "playback/audio_session.h"
#include "playback/fm_base_handler.h"
#include "playback/network_watch.h"
#include "playback/sleep_inhibitor.h"
#include "private_bus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QSignalSpy>
#include <QTest>

#include <poll.h>
#include <unistd.h>

#include <memory>

using namespace olvani;
using namespace olvani::test;

namespace {

constexpr int kTimeoutMs = kWaitMs;
const QString kLogind = QStringLiteral("org.freedesktop.login1");
const QString kLogindPath = QStringLiteral("/org/freedesktop/login1");

// logind's manager as far as an inhibitor needs it: Inhibit hands out the write end of a
// pipe and keeps the read end; the lock ends when every copy of the write end is closed,
// which the read end sees as a hang-up.
class FakeLogind : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    explicit FakeLogind(const QString& address)
        : _bus(QDBusConnection::connectToBus(address, QStringLiteral("logind"))) {}
    ~FakeLogind() override {
        for (const Lock& lock : locks) ::close(lock.readEnd);
        QDBusConnection::disconnectFromBus(_bus.name());
    }

    bool start() {
        return _bus.registerObject(kLogindPath, this, QDBusConnection::ExportAllSlots) &&
               _bus.registerService(kLogind);
    }

    struct Lock {
        QString what, who, why, mode;
        int readEnd = -1;
    };
    QList<Lock> locks;

    // The modes ("idle:block", "sleep:delay") of the locks still held.
    QStringList held() const {
        QStringList out;
        for (const Lock& lock : locks) {
            pollfd p{lock.readEnd, POLLIN, 0};
            if (::poll(&p, 1, 0) == 0) out << lock.what + u':' + lock.mode;
        }
        out.sort();
        return out;
    }

    void prepareForSleep(bool start) {
        QDBusMessage signal = QDBusMessage::createSignal(
            kLogindPath, QStringLiteral("org.freedesktop.login1.Manager"),
            QStringLiteral("PrepareForSleep"));
        signal << start;
        _bus.send(signal);
    }

public slots:
    QDBusUnixFileDescriptor Inhibit(const QString& what, const QString& who, const QString& why,
                                    const QString& mode) {
        int ends[2];
        if (::pipe(ends) != 0) return {};
        locks.append({what, who, why, mode, ends[0]});
        QDBusUnixFileDescriptor handed(ends[1]);  // holds a copy of its own
        ::close(ends[1]);
        return handed;
    }

private:
    QDBusConnection _bus;
};

const QStringList kBothLocks{u"idle:block"_qs, u"sleep:delay"_qs};

}  // namespace

class TestDesktopSession : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void inhibitorHeldExactlyWhilePlaying();
    void sleepReleasesTheLockAndWakingResumes();
    void withoutLogindPlaybackGoesOn();
    void networkBackCutsTheBackOffShort_data();
    void networkBackCutsTheBackOffShort();

private:
    std::unique_ptr<PrivateBus> _dbus;
    std::unique_ptr<FakeLogind> _logind;
    std::unique_ptr<LoopbackStream> _stream;
    std::unique_ptr<FmBaseHandler> _handler;
    std::unique_ptr<SleepInhibitor> _inhibitor;
    QDateTime _now;
};

void TestDesktopSession::initTestCase() {
    AudioPlayer::initBackend();
    _dbus = std::make_unique<PrivateBus>();
    QVERIFY(!_dbus->address().isEmpty());
    _logind = std::make_unique<FakeLogind>(_dbus->address());
    QVERIFY(_logind->start());
    // The handler hears PrepareForSleep from the private bus's logind.
    QVERIFY(AudioSession::instance()->listenForSleep(
        QDBusConnection::connectToBus(_dbus->address(), QStringLiteral("system"))));
    _stream = std::make_unique<LoopbackStream>(makeMp3(3.0));
    QVERIFY(_stream->listen());
}

void TestDesktopSession::init() {
    _handler = std::make_unique<SimpleAudioHandler>();
    _handler->player()->setAudioSink(QStringLiteral("fakesink sync=true"));
    _handler->reconnectDelayScale = 1000.0;  // no reconnect fires by itself
    _now = QDateTime(QDate(2026, 12, 15), QTime(23, 0));
    _handler->clock = [this] { return _now; };
    _inhibitor =
        std::make_unique<SleepInhibitor>(_handler.get(), QDBusConnection(QStringLiteral("system")));
}

void TestDesktopSession::cleanup() {
    _inhibitor.reset();
    _handler.reset();
    _stream->setStalled(false);
    QTRY_COMPARE_WITH_TIMEOUT(_logind->held(), QStringList(), kTimeoutMs);
}

void TestDesktopSession::inhibitorHeldExactlyWhilePlaying() {
    QTest::qWait(200);
    QCOMPARE(_logind->held(), QStringList());  // nothing plays yet

    _handler->wantPlaying = true;
    QVERIFY(playToReady(*_handler, *_stream));
    QTRY_COMPARE_WITH_TIMEOUT(_logind->held(), kBothLocks, kTimeoutMs);
    QCOMPARE(_inhibitor->held(), 2);
    QCOMPARE(_logind->locks.last().who, u"Olvani FM");

    QVERIFY(finishes(_handler->pause()));
    QTRY_COMPARE_WITH_TIMEOUT(_logind->held(), QStringList(), kTimeoutMs);

    QVERIFY(finishes(_handler->play()));
    QTRY_COMPARE_WITH_TIMEOUT(_logind->held(), kBothLocks, kTimeoutMs);

    QVERIFY(finishes(_handler->stop()));
    QTRY_COMPARE_WITH_TIMEOUT(_logind->held(), QStringList(), kTimeoutMs);

    // Quitting releases what playback holds.
    QVERIFY(finishes(_handler->play()));
    QTRY_COMPARE_WITH_TIMEOUT(_logind->held(), kBothLocks, kTimeoutMs);
    emit QCoreApplication::instance()->aboutToQuit({});
    QTRY_COMPARE_WITH_TIMEOUT(_logind->held(), QStringList(), kTimeoutMs);
}

// logind waits for the delay lock before the system sleeps: the pause that the sleep
// brings must give it back. Waking up within three minutes plays again, and holds again.
void TestDesktopSession::sleepReleasesTheLockAndWakingResumes() {
    _handler->wantPlaying = true;
    QVERIFY(playToReady(*_handler, *_stream));
    QTRY_COMPARE_WITH_TIMEOUT(_logind->held(), kBothLocks, kTimeoutMs);
    const int connections = _stream->connections();

    _logind->prepareForSleep(true);
    QTRY_COMPARE_WITH_TIMEOUT(_logind->held(), QStringList(), kTimeoutMs);
    QVERIFY(!_handler->player()->playing());

    _now = _now.addSecs(60);
    _logind->prepareForSleep(false);
    QTRY_VERIFY_WITH_TIMEOUT(playingAndReady(*_handler), kTimeoutMs);
    QCOMPARE(_stream->connections(), connections + 1);  // a minute away: a fresh stream
    QTRY_COMPARE_WITH_TIMEOUT(_logind->held(), kBothLocks, kTimeoutMs);

    // A night's sleep leaves the radio paused.
    _logind->prepareForSleep(true);
    QTRY_COMPARE_WITH_TIMEOUT(_logind->held(), QStringList(), kTimeoutMs);
    _now = _now.addSecs(8 * 3600);
    _logind->prepareForSleep(false);
    QTest::qWait(500);
    QVERIFY(!_handler->player()->playing());
    QCOMPARE(_logind->held(), QStringList());
}

void TestDesktopSession::withoutLogindPlaybackGoesOn() {
    const QDBusConnection noBus = QDBusConnection::connectToBus(
        QStringLiteral("unix:path=/nonexistent/olvani-system-bus"), QStringLiteral("no-bus"));
    SleepInhibitor inhibitor(_handler.get(), noBus);
    _handler->wantPlaying = true;
    QVERIFY(playToReady(*_handler, *_stream));
    QVERIFY(inhibitor.wanted());
    QCOMPARE(inhibitor.held(), 0);
    QVERIFY(finishes(_handler->stop()));
    QVERIFY(!inhibitor.wanted());
}

void TestDesktopSession::networkBackCutsTheBackOffShort_data() {
    using R = NetworkWatch::Reachability;
    QTest::addColumn<R>("before");
    QTest::addColumn<R>("now");
    QTest::addColumn<bool>("reconnects");
    QTest::newRow("offline to online") << R::Disconnected << R::Online << true;
    QTest::newRow("local only to online") << R::Local << R::Online << true;
    QTest::newRow("offline to the local site") << R::Disconnected << R::Site << true;
    QTest::newRow("still offline") << R::Disconnected << R::Local << false;
    QTest::newRow("online to online") << R::Online << R::Online << false;
    QTest::newRow("going offline") << R::Online << R::Disconnected << false;
}

void TestDesktopSession::networkBackCutsTheBackOffShort() {
    QFETCH(NetworkWatch::Reachability, before);
    QFETCH(NetworkWatch::Reachability, now);
    QFETCH(bool, reconnects);
    NetworkWatch watch(_handler.get());
    watch.onReachability(before);
    _handler->wantPlaying = true;
    QVERIFY(playToReady(*_handler, *_stream));
    QVERIFY(enterOutage(Outage::reconnectWait, *_handler, *_stream));
    const int connections = _stream->connections();

    watch.onReachability(now);
    if (reconnects) {
        QTRY_VERIFY_WITH_TIMEOUT(playingAndReady(*_handler), kTimeoutMs);
        QCOMPARE(_stream->connections(), connections + 1);
        QVERIFY(!_handler->reconnectTimer()->isActive());
    } else {
        QTest::qWait(500);
        QVERIFY(_handler->reconnectTimer()->isActive());
        QCOMPARE(_stream->connections(), connections);
    }
    // Without a reconnect waiting, the network coming back starts nothing.
    QVERIFY(finishes(_handler->stop()));
    watch.onReachability(NetworkWatch::Reachability::Disconnected);
    watch.onReachability(NetworkWatch::Reachability::Online);
    QTest::qWait(300);
    QVERIFY(!_handler->player()->playing());
}

QTEST_GUILESS_MAIN(TestDesktopSession)
#include "test_desktop_session.moc"
