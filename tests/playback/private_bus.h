// A D-Bus daemon of the test's own, so that tests never touch the desktop's buses.
#pragma once

#include <QProcess>
#include <QString>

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

}  // namespace olvani::test
