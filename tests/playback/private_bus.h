// A D-Bus daemon of the test's own, so that tests never touch the desktop's buses.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTest>

namespace olvani::test {

class PrivateBus {
public:
    // Starts `dbus-daemon --session`; address() is empty when that failed.
    PrivateBus() {
        _daemon.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--session"), QStringLiteral("--nofork"),
                       QStringLiteral("--print-address=1")});
        if (_daemon.waitForReadyRead(5000))
            _address = QString::fromUtf8(_daemon.readLine()).trimmed();
    }
    ~PrivateBus() {
        _daemon.kill();
        _daemon.waitForFinished();
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    QString address() const { return _address; }

private:
    QProcess _daemon;
    QString _address;
};

// Runs playerctl on the app's player (on the bus that DBUS_SESSION_BUS_ADDRESS names) and
// returns what it printed. Our own event loop runs meanwhile: it answers playerctl's calls.
inline QString playerctl(const QStringList& args, int timeoutMs = 10'000) {
    QProcess process;
    process.start(QStringLiteral("playerctl"),
                  QStringList{QStringLiteral("-p"), QStringLiteral("olvani_fm")} + args);
    if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, timeoutMs))
        return QStringLiteral("<timed out>");
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

}  // namespace olvani::test
