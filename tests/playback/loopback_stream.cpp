/*
 * Encodes a test tone through a GStreamer pipeline and serves it over HTTP from one Qt event loop,
 * which must run for anything to be accepted or sent. Each accepted socket becomes an entry in the
 * client list; once its request is in, the answer is chosen from the mode set at that moment.
 * Audio clients get their first bytes with the answer, and a shared timer then tops each one up to
 * what the elapsed time entitles it to. Listening has to come before asking for the URL, as the
 * port is known only then.
 */
#include "loopback_stream.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gst/gst.h>

namespace olvani::test {

QByteArray makeMp3(double seconds, double frequency) {
    if (!gst_is_initialized()) gst_init(nullptr, nullptr);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tone.mp3"));
    // 1152 samples per MP3 frame at 44.1 kHz.
    const int buffers = int(seconds * 44100 / 1152) + 1;
    const QString description =
        QStringLiteral(
            "audiotestsrc num-buffers=%1 samplesperbuffer=1152 freq=%2 volume=0.5 ! "
            "audio/x-raw,rate=44100,channels=2 ! audioconvert ! "
            "lamemp3enc target=bitrate bitrate=128 cbr=true ! filesink location=\"%3\"")
            .arg(buffers)
            .arg(frequency)
            .arg(path);
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(description.toUtf8().constData(), &error);
    if (error) qFatal("cannot build the MP3 encoder: %s", error->message);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(pipeline);
    // Blocks until the encoder has finished or failed; after 30 s without either, the message is
    // null and counts as a failure.
    GstMessage* done = gst_bus_timed_pop_filtered(
        bus, 30 * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    const bool ok = done && GST_MESSAGE_TYPE(done) == GST_MESSAGE_EOS;
    if (done) gst_message_unref(done);
    gst_object_unref(bus);
    // NULL stops the pipeline and closes the file before it is read, and an element must be in
    // this state when its last reference goes.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    if (!ok) qFatal("encoding the test MP3 failed");
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

LoopbackStream::LoopbackStream(QByteArray mp3, QObject* parent)
    : QObject(parent), _mp3(std::move(mp3)) {
    connect(&_server, &QTcpServer::newConnection, this, &LoopbackStream::_onConnection);
    _pacer.setInterval(20);
    connect(&_pacer, &QTimer::timeout, this, &LoopbackStream::_pump);
}

bool LoopbackStream::listen() {
    return _server.listen(QHostAddress::LocalHost, 0);
}

QString LoopbackStream::url(const QString& path) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path);
}

void LoopbackStream::dropConnections() {
    for (auto& client : _clients)
        if (client.socket) client.socket->abort();
    // Forgetting the clients also voids delayed answers still pending, since those look their
    // socket up in this list.
    _clients.clear();
}

void LoopbackStream::endConnections() {
    // Unlike abort(), this still delivers bytes already queued before it closes.
    for (auto& client : _clients)
        if (client.socket) client.socket->disconnectFromHost();
    _clients.clear();
}

int LoopbackStream::openConnections() const {
    int open = 0;
    for (const auto& client : _clients)
        if (client.socket && client.socket->state() == QAbstractSocket::ConnectedState) ++open;
    return open;
}

void LoopbackStream::_onConnection() {
    while (QTcpSocket* socket = _server.nextPendingConnection()) {
        ++_connections;
        Client client;
        client.socket = socket;
        // A silent client uses up one of the unanswered slots but is listed and counted like the
        // others.
        client.silent = _unanswered > 0;
        if (client.silent) --_unanswered;
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // Answer once the request head has arrived (and the answer delay has passed).
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            // Peeking leaves the bytes in place, so a head arriving in pieces is seen whole on a
            // later signal.
            if (!socket->peek(4096).contains("\r\n\r\n")) return;
            QTimer::singleShot(_answerDelay, this, [this, socket] {
                // The socket may be gone when the timer fires, so its pointer is only compared
                // here, not dereferenced. Several timers can be pending for one request; the
                // answered flag lets just the first through.
                for (auto& c : _clients)
                    if (c.socket == socket && !c.answered && !c.silent) _answer(c);
            });
        });
        _clients.append(client);
        emit connected();
    }
    if (!_pacer.isActive()) _pacer.start();
}

void LoopbackStream::_answer(Client& client) {
    client.answered = true;
    client.socket->readAll();
    if (_mode == Mode::redirectLoop || _mode == Mode::notFound) {
        client.socket->write(_mode == Mode::notFound
                                 ? QByteArray("HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n")
                                 : "HTTP/1.0 302 Found\r\nLocation: " + url().toUtf8() +
                                       "\r\nContent-Length: 0\r\n\r\n");
        client.socket->disconnectFromHost();
        return;
    }
    if (_mode == Mode::html) {
        const QByteArray body = "<!DOCTYPE html><html><body><p>Kein Stream hier.</p></body></html>";
        client.socket->write("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                             QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" +
                             body);
        client.socket->disconnectFromHost();
        return;
    }
    // With no Content-Length, an HTTP/1.0 body lasts until the connection closes, which makes the
    // stream endless.
    client.socket->write(
        "HTTP/1.0 200 OK\r\nContent-Type: audio/mpeg\r\nCache-Control: no-cache\r\n"
        "icy-name: Olvani Test\r\n\r\n");
    // The clock starts even while stalled, so the burst and the time since then are owed once the
    // stream flows again.
    client.startedMs = QDateTime::currentMSecsSinceEpoch();
    client.streaming = true;
    if (!_stalled) _sendDue(client, client.startedMs);
}

void LoopbackStream::_sendDue(Client& client, qint64 nowMs) {
    // Total owed since the start, not per tick: with the default burst, 65536 bytes at 0 ms and
    // 65536 + 16000 = 81536 after 1000 ms. A late timer tick therefore loses nothing.
    const qint64 due = _burstBytes + (nowMs - client.startedMs) * bytesPerSecond / 1000;
    // The 256 KiB limit stops the queue growing for a client that reads slowly; what it misses
    // stays owed.
    while (client.sent < due && client.socket->bytesToWrite() < 256 * 1024 &&
           client.socket->state() == QAbstractSocket::ConnectedState) {
        const qint64 offset = client.sent % _mp3.size();
        // Cuts each write at the end of the MP3, which must not be empty. With 48000 bytes of MP3
        // and 65536 due, it writes 48000, then 17536 from the beginning.
        const qint64 n = std::min<qint64>(due - client.sent, _mp3.size() - offset);
        if (_garbage) {
            QByteArray noise(n, Qt::Uninitialized);
            for (char& c : noise) c = char(QRandomGenerator::global()->generate());
            client.socket->write(noise);
        } else {
            client.socket->write(_mp3.constData() + offset, n);
        }
        // Noise advances the position too, so the MP3 resumes where it would have been.
        client.sent += n;
    }
}

// Sends the burst, then keeps each listener at the stream's bit rate, looping the MP3.
void LoopbackStream::_pump() {
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    for (auto it = _clients.begin(); it != _clients.end();) {
        // The pointer clears itself once the disconnected socket is deleted; erase() already
        // yields the next entry, hence no increment.
        if (!it->socket) {
            it = _clients.erase(it);
            continue;
        }
        // Only listeners answered with audio: a client sent a redirect or a 404 before the
        // mode changed is still listed until its socket goes, and has no stream to keep up.
        if (it->streaming && _mode == Mode::audio && !_stalled) _sendDue(*it, now);
        ++it;
    }
}

}  // namespace olvani::test
