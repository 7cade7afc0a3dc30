/*
 * Accepts loopback connections, cuts the incoming bytes into requests and replies from a table of
 * prepared answers. Bytes gather per socket in _pending; onReadable takes whole requests out of
 * them, answer records each one and picks its response, and write sends what
 * ScriptedResponse::wire builds, now or after a delay. A socket counts as live while it has an
 * entry in _pending, so code that may close one checks there before going on. One of the listen
 * calls must come first, since port and baseUrl read the running server.
 */
#include "test_http_server.h"

#include <QSslServer>
#include <QTcpSocket>
#include <QTimer>

namespace olvani::testing {

namespace {
QByteArray reason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 201:
            return "Created";
        case 204:
            return "No Content";
        case 302:
            return "Found";
        case 303:
            return "See Other";
        case 400:
            return "Bad Request";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        case 503:
            return "Service Unavailable";
        default:
            return "Status";
    }
}
}  // namespace

// Stored names are lower case already, so only the argument is lowered. The first of several equal
// names wins, and a missing header looks like an empty one; hasHeader tells them apart.
QByteArray ReceivedRequest::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers)
        if (key == name.toLower()) return value;
    return {};
}

bool ReceivedRequest::hasHeader(const QByteArray& name) const {
    for (const auto& h : headers)
        if (h.first == name.toLower()) return true;
    return false;
}

TestHttpServer::TestHttpServer(QObject* parent) : QObject(parent) {}

TestHttpServer::~TestHttpServer() {
    // Must run while the members still exist: _pending is destroyed before _server, which owns the
    // sockets, and their disconnected handlers write to _pending.
    dropAllConnections();
}

bool TestHttpServer::listen() {
    _server = std::make_unique<QTcpServer>();
    // Announced once a connection is ready: for TLS, after the handshake.
    connect(_server.get(), &QTcpServer::pendingConnectionAvailable, this,
            &TestHttpServer::onConnection);
    return _server->listen(QHostAddress::LocalHost, 0);
}

bool TestHttpServer::listenTls(const QSslConfiguration& tls) {
    auto server = std::make_unique<QSslServer>();
    server->setSslConfiguration(tls);
    _server = std::move(server);
    connect(_server.get(), &QTcpServer::pendingConnectionAvailable, this,
            &TestHttpServer::onConnection);
    return _server->listen(QHostAddress::LocalHost, 0);
}

quint16 TestHttpServer::port() const {
    return _server ? _server->serverPort() : 0;
}

QString TestHttpServer::baseUrl() const {
    // The scheme follows from the server's type, so no separate flag has to be kept in step with
    // the listen call.
    const bool tls = qobject_cast<QSslServer*>(_server.get()) != nullptr;
    return (tls ? QStringLiteral("https://127.0.0.1:%1") : QStringLiteral("http://127.0.0.1:%1"))
        .arg(port());
}

void TestHttpServer::setResponse(const QByteArray& path, ScriptedResponse response) {
    // A list of one, which answer repeats for each hit. Earlier hits on the path are not reset.
    _routes.insert(path, {std::move(response)});
}

void TestHttpServer::setResponses(const QByteArray& path, QList<ScriptedResponse> responses) {
    _routes.insert(path, std::move(responses));
}

void TestHttpServer::dropAllConnections() {
    // The keys are copied because abort() can emit disconnected at once, and that handler removes
    // entries from _pending.
    const auto sockets = _pending.keys();
    _pending.clear();
    for (QTcpSocket* socket : sockets) {
        socket->abort();
        socket->deleteLater();
    }
}

void TestHttpServer::onConnection() {
    // Takes the whole queue, as more than one connection may be waiting by the time this runs.
    while (QTcpSocket* socket = _server->nextPendingConnection()) {
        ++_connections;
        _pending.insert(socket, {});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadable(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            _pending.remove(socket);
            socket->deleteLater();
        });
    }
}

void TestHttpServer::onReadable(QTcpSocket* socket) {
    if (!_pending.contains(socket)) return;
    _pending[socket].append(socket->readAll());
    // With keep-alive a connection carries one request after another.
    for (;;) {
        // Looked up anew each turn, because answer can change _pending and leave an older
        // reference dangling.
        QByteArray& buffer = _pending[socket];
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0) return;
        ReceivedRequest request;
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.target = first.value(1);
        request.path = request.target;
        if (request.path.startsWith("http://") || request.path.startsWith("https://")) {
            const qsizetype slash = request.path.indexOf('/', request.path.indexOf("//") + 2);
            request.path = slash < 0 ? QByteArray("/") : request.path.mid(slash);
        }
        qint64 length = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0) continue;
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name == "content-length") length = value.toLongLong();
            request.headers.append({name, value});
        }
        // Nothing has been removed yet, so the next readyRead parses the head again. With the
        // blank line found at 35 and a length of 5, 44 bytes are needed.
        if (buffer.size() < end + 4 + length) return;  // wait for the rest of the body
        request.body = buffer.mid(end + 4, length);
        buffer.remove(0, end + 4 + length);
        answer(socket, request);
        // Answering may have closed the socket, and _pending[socket] would then bring its entry
        // back.
        if (!_pending.contains(socket)) return;
    }
}

void TestHttpServer::answer(QTcpSocket* socket, const ReceivedRequest& request) {
    QByteArray path = request.path;
    const qsizetype query = path.indexOf('?');
    if (query >= 0) path.truncate(query);
    _requests.append(request);
    const int hit = _hits.value(path);
    // Counted before the signal, so a directly connected slot sees this request in hits(); a route
    // it sets applies already, as _routes is read afterwards.
    _hits.insert(path, hit + 1);
    emit requestReceived(path);

    ScriptedResponse response;
    const auto route = _routes.constFind(path);
    if (route == _routes.constEnd() || route->isEmpty()) {
        response = ScriptedResponse::json("{\"error\":\"not found\"}", 404);
    } else {
        // With three responses, hits 0, 1, 2, 3 pick entries 0, 1, 2, 2.
        response = route->at(std::min<qsizetype>(hit, route->size() - 1));
    }
    if (response.hang) return;
    // The socket may be deleted during the delay; the QPointer then turns null and write returns.
    QPointer<QTcpSocket> guarded(socket);
    if (response.delay.count() > 0)
        QTimer::singleShot(response.delay, this,
                           [this, guarded, response] { write(guarded, response); });
    else
        write(guarded, response);
}

void TestHttpServer::write(QPointer<QTcpSocket> socket, const ScriptedResponse& response) {
    if (!socket || socket->state() != QAbstractSocket::ConnectedState) return;
    // Without a length, or with a body cut short, only the close tells the client that no more is
    // coming, so these override keep-alive.
    const bool keep = _keepAlive && response.announceLength && response.dropAfterBodyBytes < 0;
    socket->write(response.wire(keep));
    // Bytes still queued are sent before the socket closes; abort() would discard them.
    if (!keep) socket->disconnectFromHost();
}

QByteArray ScriptedResponse::wire(bool keepAlive) const {
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason(status) + "\r\n";
    out += "Content-Type: " + contentType + "\r\n";
    // The full size even for a cut body: 10 bytes with dropAfterBodyBytes 4 announce 10 and send
    // 4.
    if (announceLength) out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    for (const auto& [name, value] : headers) out += name + ": " + value + "\r\n";
    out += keepAlive ? "\r\n" : "Connection: close\r\n\r\n";
    // Fewer bytes than announced, then a clean close: a connection lost mid-body.
    out += dropAfterBodyBytes >= 0 ? body.left(dropAfterBodyBytes) : body;
    return out;
}

}  // namespace olvani::testing
