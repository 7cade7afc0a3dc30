/*
 * Sends one small GET over a fresh socket and reports through answered() whether the reply's first
 * line carries a status from 200 to 399. The reply, a socket error and the deadline all end in
 * _finish(), which closes the connection before it reports. _socket marks the question under way:
 * probe() replaces it and cancel() clears it.
 */
#include "playback/stream_probe.h"

#include <QSslSocket>
#include <QUrl>

namespace olvani {

StreamProbe::StreamProbe(QObject* parent) : QObject(parent) {
    _deadline.setSingleShot(true);
    connect(&_deadline, &QTimer::timeout, this,
            [this] { _finish(false, QStringLiteral("no answer in time")); });
}

StreamProbe::~StreamProbe() {
    cancel();
}

void StreamProbe::cancel() {
    _deadline.stop();
    if (QTcpSocket* socket = _socket.data()) {
        _socket = nullptr;
        // Disconnected before abort(), so closing raises no answer; deleteLater() because this can
        // run inside one of the socket's own signals.
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
}

void StreamProbe::probe(const QString& url) {
    cancel();
    const QUrl parsed(url, QUrl::StrictMode);
    const bool tls = parsed.scheme() == u"https";
    if (!parsed.isValid() || parsed.host().isEmpty() || (!tls && parsed.scheme() != u"http")) {
        // Reported after the caller has returned, like every other answer.
        QTimer::singleShot(0, this,
                           [this] { emit answered(false, QStringLiteral("bad address")); });
        return;
    }
    ++_asked;
    _line.clear();
    // The TLS library is loaded only for an https stream.
    QTcpSocket* socket = tls ? new QSslSocket(this) : new QTcpSocket(this);
    _socket = socket;
    // Kept percent-encoded, since a bare space would split the request line.
    QByteArray path = parsed.path(QUrl::FullyEncoded).toUtf8();
    if (path.isEmpty()) path = "/";
    if (parsed.hasQuery()) path += '?' + parsed.query(QUrl::FullyEncoded).toUtf8();
    QByteArray host = parsed.host(QUrl::FullyEncoded).toUtf8();
    if (parsed.port() > 0) host += ':' + QByteArray::number(parsed.port());
    const QByteArray request = "GET " + path + " HTTP/1.0\r\nHost: " + host +
                               "\r\nUser-Agent: Olvani FM\r\nConnection: close\r\n\r\n";
    connect(socket, &QTcpSocket::readyRead, this, &StreamProbe::_onReadyRead);
    connect(socket, &QAbstractSocket::errorOccurred, this, [this, socket] {
        if (socket == _socket) _finish(false, socket->errorString());
    });
    auto send = [socket, request] { socket->write(request); };
    if (tls) {
        connect(static_cast<QSslSocket*>(socket), &QSslSocket::encrypted, this, send);
        static_cast<QSslSocket*>(socket)->connectToHostEncrypted(parsed.host(),
                                                                 quint16(parsed.port(443)));
    } else {
        connect(socket, &QTcpSocket::connected, this, send);
        socket->connectToHost(parsed.host(), quint16(parsed.port(80)));
    }
    // One deadline covers connecting, the TLS handshake and the wait for the status line.
    _deadline.start(timeout);
}

void StreamProbe::_onReadyRead() {
    if (!_socket) return;
    // The line may come in pieces, gathered up to 512 bytes; if no line end has come by then, it
    // is judged as it stands.
    _line += _socket->read(512 - _line.size());
    const qsizetype end = _line.indexOf("\r\n");
    if (end < 0 && _line.size() < 512) return;
    const QByteArray line = _line.left(end < 0 ? _line.size() : end);
    // "HTTP/1.0 200 OK", or Icecast's old "ICY 200 OK".
    const QList<QByteArray> parts = line.split(' ');
    bool ok = false;
    const int status = parts.size() >= 2 ? parts[1].toInt(&ok) : 0;
    // "ICY 200 OK" gives true, "HTTP/1.0 404 Not Found" false, and a line without a number leaves
    // ok false.
    _finish(ok && status >= 200 && status < 400, QString::fromLatin1(line));
}

void StreamProbe::_finish(bool there, const QString& detail) {
    // Cancelled first, so a slot that calls probe() from answered() keeps its new question.
    cancel();
    emit answered(there, detail);
}

}  // namespace olvani
