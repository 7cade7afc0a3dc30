// The local radio network (network/olvani-network) on free loopback ports for
// one test or benchmark, and a listener at a PulseAudio sink's monitor that
// tells when the sink last carried sound.
#pragma once

#include <algorithm>

#include <QElapsedTimer>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <gst/gst.h>

namespace olvani::test {

class LocalNetwork {
public:
    // `repo`: the source tree (for network/); `buildDir`: where olvani-network-all was built.
    LocalNetwork(QString repo, QString buildDir);
    ~LocalNetwork();
    LocalNetwork(const LocalNetwork&) = delete;
    LocalNetwork& operator=(const LocalNetwork&) = delete;

    // Starts every part and waits until all answer; false (see log()) when they did not.
    bool start(int timeoutMs = 60000);
    // Runs network/olvani-network-ctl with `args` and waits for it while the
    // event loop keeps running; true when it exited with 0.
    bool ctl(const QStringList& args, int timeoutMs = 60000);
    QString mountUrl(const QString& stationId) const;
    // "http://127.0.0.1:<port>" of the REST API.
    QString apiBaseUrl() const;
    QString log() const;

private:
    QString _repo;
    QString _buildDir;
    QTemporaryDir _runtime;
    QProcess _network;
    quint16 _icecastPort = 0;
    quint16 _apiPort = 0;
};

// Listens at `monitorDevice` of the PulseAudio server `server` and notes every
// tenth of a second whether it carried sound (a level above -50 dB).
class AudibleMonitor : public QObject {
    Q_OBJECT
public:
    AudibleMonitor(const QString& server, const QString& monitorDevice, QObject* parent = nullptr);
    ~AudibleMonitor() override;

    bool running() const { return _pipeline != nullptr; }
    // Milliseconds since construction of the last audible tenth; -1 before any.
    qint64 lastAudibleMs() const { return _lastAudibleMs; }
    qint64 nowMs() const { return _clock.elapsed(); }
    // Audible within the last `windowMs`.
    bool audible(qint64 windowMs = 400) const {
        return _lastAudibleMs >= 0 && nowMs() - _lastAudibleMs <= windowMs;
    }

signals:
    void becameAudible(qint64 atMs);

private:
    void _poll();

    GstElement* _pipeline = nullptr;
    QTimer _poller;
    QElapsedTimer _clock;
    qint64 _lastAudibleMs = -1;
};

// The first reconnect of the back-off schedule (1, 2, 4 ... 32 s apart, so at 1, 3, 7, 15,
// 31, 63 ... s after a dropout) that comes at or after `sinceDropoutMs`, in ms after the dropout.
inline qint64 nextAttemptAfter(qint64 sinceDropoutMs) {
    qint64 at = 0;
    for (int attempt = 1;; ++attempt) {
        at += 1000LL << (std::min(attempt, 6) - 1);
        if (at >= sinceDropoutMs) return at;
    }
}

}  // namespace olvani::test
