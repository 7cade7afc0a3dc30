// A PulseAudio daemon of the test's own on a private socket, with null sinks
// whose monitors show what was played, so tests never touch the desktop's sound.
#pragma once

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

namespace olvani::test {

class PrivatePulse {
public:
    // Starts `pulseaudio` with a null sink "olvani_null" (the default output);
    // address() is empty when that failed.
    PrivatePulse() {
        const QString socket = _dir.path() + u"/native";
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PULSE_RUNTIME_PATH"), _dir.path() + u"/runtime");
        env.insert(QStringLiteral("PULSE_STATE_PATH"), _dir.path() + u"/state");
        env.insert(QStringLiteral("HOME"), _dir.path());
        _daemon.setProcessEnvironment(env);
        _daemon.setStandardErrorFile(_dir.path() + u"/pulse.log");
        _daemon.start(
            QStringLiteral("pulseaudio"),
            {QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
             QStringLiteral("--disallow-exit"), QStringLiteral("-n"),
             u"--load=module-native-protocol-unix socket=" + socket + u" auth-anonymous=1",
             QStringLiteral("--load=module-null-sink sink_name=olvani_null")});
        if (!_daemon.waitForStarted(5000)) return;
        const QString address = u"unix:" + socket;
        for (int i = 0; i < 100; ++i) {
            if (pactl(address, {QStringLiteral("info")})) {
                _address = address;
                pactl(_address,
                      {QStringLiteral("set-default-sink"), QStringLiteral("olvani_null")});
                return;
            }
            QThread::msleep(100);
        }
    }
    ~PrivatePulse() {
        _daemon.terminate();
        if (!_daemon.waitForFinished(3000)) _daemon.kill();
        _daemon.waitForFinished();
    }
    PrivatePulse(const PrivatePulse&) = delete;
    PrivatePulse& operator=(const PrivatePulse&) = delete;

    QString address() const { return _address; }
    bool pactl(const QStringList& args) const { return pactl(_address, args); }
    // `pactl` output (e.g. the index of a loaded module); empty when it failed.
    QString pactlOutput(const QStringList& args) const {
        QProcess p;
        p.start(QStringLiteral("pactl"), QStringList{u"--server=" + _address} + args);
        if (!p.waitForFinished(5000) || p.exitCode() != 0) return {};
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }

    // `pactl` against the daemon at `address`; true when it exited with 0.
    static bool pactl(const QString& address, const QStringList& args) {
        QProcess p;
        p.start(QStringLiteral("pactl"), QStringList{u"--server=" + address} + args);
        return p.waitForFinished(5000) && p.exitStatus() == QProcess::NormalExit &&
               p.exitCode() == 0;
    }

private:
    QTemporaryDir _dir;
    QProcess _daemon;
    QString _address;
};

}  // namespace olvani::test
