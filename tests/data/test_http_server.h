// A scripted HTTP/1.1 server on loopback for tests: each path answers with a
// status, body, delay, a connection dropped mid-body or no answer at all.
// Every connection carries one request and is closed after the answer, unless
// keep-alive is switched on. It can listen for HTTPS as well, and it answers a
// request in a proxy's form ("GET http://host/path") by its path, so that it
// can stand in for a proxy.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>

#include <chrono>
#include <memory>

class QSslConfiguration;
class QTcpSocket;

namespace olvani::testing {

struct ScriptedResponse {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    std::chrono::milliseconds delay{0};  // before the answer is written
    qint64 dropAfterBodyBytes = -1;      // ≥ 0: announce the full length, send this much, close
    bool hang = false;                   // read the request, never answer
    bool announceLength = true;          // false: no Content-Length, the close ends the body
    QList<std::pair<QByteArray, QByteArray>> headers;

    static ScriptedResponse json(QByteArray body, int status = 200) {
        ScriptedResponse r;
        r.status = status;
        r.body = std::move(body);
        return r;
    }

    // The bytes the server writes for this response (cut short where `dropAfterBodyBytes` says);
    // with `keepAlive` the head does not announce the close.
    QByteArray wire(bool keepAlive = false) const;
};

struct ReceivedRequest {
    QByteArray method;
    QByteArray target;  // as sent: "/a?b=1", or "http://host:port/a?b=1" to a proxy
    QByteArray path;    // "/a?b=1"
    QList<std::pair<QByteArray, QByteArray>> headers;  // names lower-cased
    QByteArray body;

    QByteArray header(const QByteArray& name) const;
    bool hasHeader(const QByteArray& name) const;
};

class TestHttpServer : public QObject {
    Q_OBJECT
public:
    explicit TestHttpServer(QObject* parent = nullptr);
    ~TestHttpServer() override;

    // Listens on 127.0.0.1 on a free port; false when that fails.
    bool listen();
    // The same for HTTPS with the certificate and key of `tls`.
    bool listenTls(const QSslConfiguration& tls);
    quint16 port() const;
    QString baseUrl() const;  // "http://127.0.0.1:<port>" (https:// for TLS)

    // Every request to `path` gets `response` (unknown paths get 404).
    void setResponse(const QByteArray& path, ScriptedResponse response);
    // Requests to `path` get these in turn; the last one repeats.
    void setResponses(const QByteArray& path, QList<ScriptedResponse> responses);
    // The same, counted from the next request to `path` on.
    void setNextResponses(const QByteArray& path, const QList<ScriptedResponse>& responses) {
        setResponses(path, QList<ScriptedResponse>(hits(path)) + responses);
    }

    // Keeps each connection open after an answer with a length, for the next request.
    void setKeepAlive(bool on) { _keepAlive = on; }
    // Connections accepted so far.
    int connections() const { return _connections; }

    int hits(const QByteArray& path) const { return _hits.value(path); }
    const QList<ReceivedRequest>& requests() const { return _requests; }
    // Closes every open connection at once (answers not yet sent are lost).
    void dropAllConnections();

signals:
    void requestReceived(const QByteArray& path);

private:
    void onConnection();
    void onReadable(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const ReceivedRequest& request);
    void write(QPointer<QTcpSocket> socket, const ScriptedResponse& response);

    std::unique_ptr<QTcpServer> _server;
    QHash<QByteArray, QList<ScriptedResponse>> _routes;
    QHash<QByteArray, int> _hits;
    QList<ReceivedRequest> _requests;
    QHash<QTcpSocket*, QByteArray> _pending;
    bool _keepAlive = false;
    int _connections = 0;
};

}  // namespace olvani::testing
