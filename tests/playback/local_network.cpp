/*
 * Runs the network script as a child process and measures sound with a GStreamer pipeline. start()
 * picks the ports, passes them to the script and waits for a ready file; the URLs are built from
 * those ports, so they mean something only after start(). The script's output, ctl()'s target
 * directory and the ready file share one temporary directory that lives as long as the object. The
 * monitor polls its pipeline's bus from a timer, so it needs a running event loop to notice
 * anything.
 */
#include "local_network.h"

#include <QFile>
#include <QTcpServer>
#include <QTest>

#include <cmath>

namespace olvani::test {

namespace {

// Listening without a port number lets the system choose one; the probe releases it on return, so
// that the child process can bind it.
quint16 freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

}  // namespace

LocalNetwork::LocalNetwork(QString repo, QString buildDir)
    : _repo(std::move(repo)), _buildDir(std::move(buildDir)) {
    _network.setProcessChannelMode(QProcess::MergedChannels);
    _network.setStandardOutputFile(_runtime.path() + u"/network.log");
}

LocalNetwork::~LocalNetwork() {
    if (_network.state() == QProcess::NotRunning) return;
    _network.terminate();  // SIGTERM: the script stops every part
    if (!_network.waitForFinished(15000)) _network.kill();
    // Reaps the process after kill(); if it has already finished, this returns at once.
    _network.waitForFinished();
}

bool LocalNetwork::start(int timeoutMs) {
    _icecastPort = freePort();
    _apiPort = freePort();
    const QString ready = _runtime.path() + u"/ready";
    _network.start(_repo + u"/network/olvani-network",
                   {QStringLiteral("--build-dir"), _buildDir, QStringLiteral("--api-port"),
                    QString::number(_apiPort), QStringLiteral("--stream-port"),
                    QString::number(freePort()), QStringLiteral("--icecast-port"),
                    QString::number(_icecastPort), QStringLiteral("--runtime-dir"),
                    _runtime.path() + u"/net", QStringLiteral("--ready-file"), ready});
    // The wait also ends when the script exits, so a failed start does not use up the whole
    // timeout. The ready file alone then decides the result.
    return QTest::qWaitFor(
               [&] { return QFile::exists(ready) || _network.state() == QProcess::NotRunning; },
               timeoutMs) &&
           QFile::exists(ready);
}

bool LocalNetwork::ctl(const QStringList& args, int timeoutMs) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(_repo + u"/network/olvani-network-ctl", QStringList{_runtime.path() + u"/net"} + args);
    // Waiting this way keeps timers and sockets of the test running, which a blocking
    // waitForFinished() would not.
    QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, timeoutMs);
    if (p.state() != QProcess::NotRunning) p.kill(), p.waitForFinished();
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QString LocalNetwork::mountUrl(const QString& stationId) const {
    return u"http://127.0.0.1:" + QString::number(_icecastPort) + u'/' + stationId;
}

QString LocalNetwork::apiBaseUrl() const {
    return u"http://127.0.0.1:" + QString::number(_apiPort);
}

QString LocalNetwork::log() const {
    QFile file(_runtime.path() + u"/network.log");
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll().right(4000))
                                          : QString();
}

AudibleMonitor::AudibleMonitor(const QString& server, const QString& monitorDevice, QObject* parent)
    : QObject(parent) {
    _clock.start();
    // The level interval is in nanoseconds: 100000000 is one message per 100 ms.
    const QByteArray description =
        (u"pulsesrc server=\"" + server + u"\" device=" + monitorDevice +
         u" ! audioconvert ! level interval=100000000 post-messages=true ! fakesink sync=false")
            .toUtf8();
    GError* error = nullptr;
    _pipeline = gst_parse_launch(description.constData(), &error);
    // GStreamer can set an error and still return a partial pipeline, so both are released. The
    // null pointer then makes running() false and lets the destructor skip its cleanup.
    if (error) {
        g_error_free(error);
        if (_pipeline) gst_object_unref(_pipeline);
        _pipeline = nullptr;
        return;
    }
    gst_element_set_state(_pipeline, GST_STATE_PLAYING);
    connect(&_poller, &QTimer::timeout, this, &AudibleMonitor::_poll);
    _poller.start(20);
}

AudibleMonitor::~AudibleMonitor() {
    if (!_pipeline) return;
    // An element must be in the NULL state before its last reference goes.
    gst_element_set_state(_pipeline, GST_STATE_NULL);
    gst_object_unref(_pipeline);
}

void AudibleMonitor::_poll() {
    GstBus* bus = gst_element_get_bus(_pipeline);
    while (GstMessage* message = gst_bus_pop_filtered(bus, GST_MESSAGE_ELEMENT)) {
        const GstStructure* s = gst_message_get_structure(message);
        if (s && gst_structure_has_name(s, "level")) {
            const GValue* rms = gst_structure_get_value(s, "rms");
            // Starts far below the threshold, so a message without usable values counts as
            // silence; otherwise the loudest channel decides.
            double loudest = -700;
            if (rms && G_VALUE_HOLDS(rms, G_TYPE_VALUE_ARRAY)) {
                G_GNUC_BEGIN_IGNORE_DEPRECATIONS
                auto* values = static_cast<GValueArray*>(g_value_get_boxed(rms));
                for (guint i = 0; i < values->n_values; ++i)
                    loudest = std::max(loudest, g_value_get_double(&values->values[i]));
                G_GNUC_END_IGNORE_DEPRECATIONS
            }
            if (loudest > -50) {
                // Must be read before _lastAudibleMs changes, or it would always be true. With
                // sound last noted at 1000 ms, a tenth at 1100 emits nothing, while one at 1600
                // emits becameAudible because the gap exceeds 400 ms.
                const bool was = audible(400);
                _lastAudibleMs = nowMs();
                if (!was) emit becameAudible(_lastAudibleMs);
            }
        }
        gst_message_unref(message);
    }
    gst_object_unref(bus);
}

}  // namespace olvani::test
