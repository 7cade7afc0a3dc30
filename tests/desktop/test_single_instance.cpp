// One player per session: the real app started twice on a private D-Bus session. The
// second start raises the first one's window and ends with 0; the first keeps running.
#include "private_bus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr int kTimeoutMs = 20'000;
const QString kInstanceName = QStringLiteral("de.olvani.olvani_fm");
const QString kMprisName = QStringLiteral("org.mpris.MediaPlayer2.olvani_fm");

}  // namespace

// One bus and one temporary home serve the whole run, and the first player is a member, not a
// local, so that cleanupTestCase can still stop it when a check fails half-way through the test.
class TestSingleInstance : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void secondStartRaisesTheFirst();

private:
    QProcessEnvironment environment() const;
    bool owned(const QString& name) const;

    std::unique_ptr<olvani::test::PrivateBus> _dbus;
    QTemporaryDir _home;
    QProcess _first;
};

void TestSingleInstance::initTestCase() {
    _dbus = std::make_unique<olvani::test::PrivateBus>();
    QVERIFY(!_dbus->address().isEmpty());
    // Set before the first use of sessionBus(), which connects once and keeps that connection:
    // from then on owned() and the MPRIS query talk to the private bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", _dbus->address().toUtf8());
    QVERIFY(_home.isValid());
}

void TestSingleInstance::cleanupTestCase() {
    // The player is stopped before its bus goes away. It gets five seconds to end after SIGTERM,
    // then it is killed; the last wait collects the killed process.
    if (_first.state() != QProcess::NotRunning) {
        _first.terminate();
        if (!_first.waitForFinished(5000)) _first.kill();
        _first.waitForFinished();
    }
    _dbus.reset();
}

// The app's own settings and preferences stay in the test's folder; no sound server is
// needed (the player simply has no output).
QProcessEnvironment TestSingleInstance::environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"DBUS_SESSION_BUS_ADDRESS"_qs, _dbus->address());
    env.insert(u"XDG_CONFIG_HOME"_qs, _home.filePath(u"config"_qs));
    env.insert(u"XDG_STATE_HOME"_qs, _home.filePath(u"state"_qs));  // the window's place
    env.insert(u"XDG_RUNTIME_DIR"_qs, _home.path());
    env.insert(u"GSETTINGS_BACKEND"_qs, u"memory"_qs);
    env.insert(u"QT_LOGGING_RULES"_qs, u"olvani.*.info=true"_qs);
    return env;
}

bool TestSingleInstance::owned(const QString& name) const {
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(name);
}

void TestSingleInstance::secondStartRaisesTheFirst() {
    _first.setProcessEnvironment(environment());
    _first.setProcessChannelMode(QProcess::MergedChannels);
    _first.start(QStringLiteral(OLVANI_APP_BINARY));
    QVERIFY(_first.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(owned(kInstanceName) && owned(kMprisName), kTimeoutMs);

    // The desktop entry, MPRIS and the window class name the same entry.
    QFile entry(QStringLiteral(OLVANI_DESKTOP_FILE));
    QVERIFY(entry.open(QIODevice::ReadOnly));
    const QByteArray desktopFile = entry.readAll();
    QDBusInterface root(kMprisName, u"/org/mpris/MediaPlayer2"_qs, u"org.mpris.MediaPlayer2"_qs);
    const QString desktopEntry = root.property("DesktopEntry").toString();
    QCOMPARE(desktopEntry, u"de.olvani.OlvaniFM");
    QCOMPARE(QFileInfo(entry).completeBaseName(), desktopEntry);  // the file's own name
    const QByteArray name = desktopEntry.toUtf8();
    QVERIFY(desktopFile.contains(QByteArray("\nStartupWMClass=" + name + '\n')));
    QVERIFY(desktopFile.contains(QByteArray("\nIcon=" + name + '\n')));

    QProcess second;
    second.setProcessEnvironment(environment());
    second.setProcessChannelMode(QProcess::MergedChannels);
    second.start(QStringLiteral(OLVANI_APP_BINARY));
    QVERIFY(second.waitForStarted());
    QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, kTimeoutMs);
    const QByteArray secondLog = second.readAll();
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QVERIFY2(second.exitCode() == 0, secondLog.constData());
    QVERIFY2(secondLog.contains("raised its window"), secondLog.constData());
    // It never became a player of its own.
    QVERIFY2(!secondLog.contains("renderer:"), secondLog.constData());

    QByteArray firstLog;
    QTRY_VERIFY_WITH_TIMEOUT(
        (firstLog += _first.readAll()).contains("a second start asks for the window"), kTimeoutMs);
    QCOMPARE(_first.state(), QProcess::Running);
    QVERIFY(owned(kInstanceName));
}

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "test_single_instance.moc"
