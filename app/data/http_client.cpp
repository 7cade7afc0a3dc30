/*
 * Sends HTTP/1.1 requests, each through its own Exchange, and reports the outcome through a
 * QFuture. An Exchange opens a socket, writes the request once connected (for HTTPS, once
 * encrypted) and feeds the bytes that arrive to an HttpResponseReader until that is complete or
 * failed. A redirect goes back to open() with a new socket and a new reader, while the deadline
 * keeps running. Success and failure both end in complete(), which sets `_done`, fulfils the
 * promise and schedules the object's deletion.
 */
#include "data/http_client.h"

#include "data/http_response.h"

#include <QPointer>
#include <QPromise>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace olvani {

Q_LOGGING_CATEGORY(lcNet, "olvani.net")

namespace {

constexpr int maxRedirects = 10;

bool isRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// One request and its answer, redirects included; finishes the promise exactly once.
class Exchange : public QObject {
public:
    Exchange(QObject* owner, QByteArray verb, QUrl url, QByteArray body,
             const HttpRequestOptions& options)
        : QObject(owner),
          _verb(std::move(verb)),
          _url(std::move(url)),
          _body(std::move(body)),
          _contentType(options.contentType),
          _options(options) {
        // Started before open(), which can already fail and finish the promise inside this
        // constructor.
        _promise.start();
        _deadline.setSingleShot(true);
        connect(&_deadline, &QTimer::timeout, this, [this] {
            fail(QStringLiteral("time-out after %1 ms").arg(_options.timeout.count()));
        });
        // Started once and not again in follow(), so redirects share the one time-out.
        _deadline.start(options.timeout);
        open();
    }

    // When the client goes away first, the unfinished promise ends cancelled.

    QFuture<HttpResult> future() { return _promise.future(); }

private:
    // Runs for the first address and again for each redirect followed, so a redirect target passes
    // the same checks.
    void open() {
        const bool tls = _url.scheme() == u"https";
        if (!_url.isValid() || (!tls && _url.scheme() != u"http") || _url.host().isEmpty())
            return fail(QStringLiteral("not an HTTP address"));
        dropSocket();
        _reader = std::make_unique<HttpResponseReader>(_options.maxBodyBytes);
        const auto port = quint16(_url.port(tls ? 443 : 80));
        if (tls) {
            if (!QSslSocket::supportsSsl()) return fail(QStringLiteral("TLS is not available"));
            auto* socket = new QSslSocket(this);
            _socket = socket;
            // QSslSocket emits connected before the handshake is done, so the request waits for
            // encrypted.
            connect(socket, &QSslSocket::encrypted, this, &Exchange::sendRequest);
            watch();
            socket->connectToHostEncrypted(_url.host(), port);  // verifies the peer and name
        } else {
            _socket = new QTcpSocket(this);
            connect(_socket, &QTcpSocket::connected, this, &Exchange::sendRequest);
            watch();
            _socket->connectToHost(_url.host(), port);
        }
    }

    void watch() {
        connect(_socket, &QTcpSocket::readyRead, this, &Exchange::receive);
        connect(_socket, &QTcpSocket::disconnected, this, &Exchange::peerClosed);
        connect(_socket, &QTcpSocket::errorOccurred, this,
                [this](QAbstractSocket::SocketError error) {
                    // The request asks for Connection: close, so the server closing is a normal
                    // end; the reader decides whether the answer was whole.
                    if (error == QAbstractSocket::RemoteHostClosedError)
                        peerClosed();
                    else
                        fail(_socket->errorString());
                });
    }

    void sendRequest() {
        QByteArray target = _url.path(QUrl::FullyEncoded).toLatin1();
        if (target.isEmpty()) target = "/";
        // With path /a, query b=1 and port 8080 on plain HTTP the target becomes "/a?b=1" and the
        // Host value ends in ":8080"; a default port is left out even when the address spells it
        // out.
        if (_url.hasQuery()) target += '?' + _url.query(QUrl::FullyEncoded).toLatin1();
        QByteArray host = _url.host(QUrl::FullyEncoded).toLatin1();
        if (host.contains(':')) host = '[' + host + ']';  // an IPv6 address
        const int defaultPort = _url.scheme() == u"https" ? 443 : 80;
        if (_url.port(defaultPort) != defaultPort) host += ':' + QByteArray::number(_url.port());
        QByteArray head = _verb + ' ' + target + " HTTP/1.1\r\nHost: " + host +
                          "\r\nUser-Agent: OlvaniFM\r\nAccept-Encoding: gzip\r\n"
                          "Connection: close\r\n";
        if (!_contentType.isEmpty()) head += "Content-Type: " + _contentType + "\r\n";
        // A POST with an empty body still announces a length of 0.
        if (_verb != "GET") head += "Content-Length: " + QByteArray::number(_body.size()) + "\r\n";
        _socket->write(head + "\r\n" + _body);
    }

    void receive() {
        if (_done) return;
        _reader->feed(_socket->readAll());
        check();
    }

    void peerClosed() {
        receive();
        if (_done) return;
        _reader->closed();
        check();
    }

    void check() {
        if (_reader->state() == HttpResponseReader::State::failed) return fail(_reader->error());
        if (_reader->state() != HttpResponseReader::State::complete) return;
        const int status = _reader->status();
        const QByteArray location = _reader->header("location");
        // Reached only when the redirect's own body has been read in full. A redirect status
        // without a Location counts as an ordinary answer, and one with it is followed even if the
        // caller listed that status as a success.
        if (isRedirect(status) && !location.isEmpty()) return follow(status, location);
        HttpResult result;
        result.status = status;
        result.body = _reader->takeBody();
        result.outcome = _options.successCodes.contains(status) ? HttpResult::Outcome::success
                                                                : HttpResult::Outcome::otherStatus;
        complete(std::move(result));
    }

    void follow(int status, const QByteArray& location) {
        // Resolving against the current address lets Location be relative.
        const QUrl next = _url.resolved(QUrl::fromEncoded(location));
        // Counts before comparing: the tenth redirect is followed, the eleventh fails.
        if (++_redirects > maxRedirects) return fail(QStringLiteral("too many redirects"));
        if (_url.scheme() == u"https" && next.scheme() != u"https")
            return fail(QStringLiteral("refused a redirect from HTTPS to ") +
                        next.toDisplayString());
        // As browsers do: 303, and 301/302 after a POST, continue with a GET without a body.
        if (status == 303 || ((status == 301 || status == 302) && _verb == "POST")) {
            _verb = "GET";
            _body.clear();
            _contentType.clear();
        }
        qCDebug(lcNet).noquote() << "redirected from" << _url.toDisplayString() << "to"
                                 << next.toDisplayString();
        _url = next;
        open();
    }

    void fail(const QString& message) {
        if (_done) return;
        HttpResult result;
        // There is no reader yet when the first address is refused; after a refused redirect it is
        // still the redirect's reader, so the result carries a status such as 302.
        result.status = _reader ? _reader->status() : 0;
        result.error = message;
        qCInfo(lcNet).noquote() << "request failed:" << _url.toDisplayString() << message;
        complete(std::move(result));
    }

    void complete(HttpResult result) {
        // The flag, timer and socket are settled before finish(), because a continuation may run
        // inside that call.
        _done = true;
        _deadline.stop();
        dropSocket();
        _promise.addResult(std::move(result));
        _promise.finish();
        // Not a plain delete: a slot of this object or its constructor may still be on the call
        // stack.
        deleteLater();
    }

    void dropSocket() {
        if (!_socket) return;
        // Disconnected first, because abort() can emit disconnected and would call back into
        // peerClosed().
        _socket->disconnect(this);
        _socket->abort();
        _socket->deleteLater();
        _socket = nullptr;
    }

    QByteArray _verb;
    QUrl _url;
    QByteArray _body;
    // A copy apart from `_options`, so that follow() can clear it together with the body.
    QByteArray _contentType;
    HttpRequestOptions _options;
    QPromise<HttpResult> _promise;
    QTimer _deadline;
    QPointer<QTcpSocket> _socket;
    std::unique_ptr<HttpResponseReader> _reader;
    int _redirects = 0;
    bool _done = false;
};

}  // namespace

HttpClient::HttpClient(QObject* parent) : QObject(parent) {}

QFuture<HttpResult> HttpClient::get(const QUrl& url, const HttpRequestOptions& options) {
    return send(QByteArrayLiteral("GET"), url, {}, options);
}

QFuture<HttpResult> HttpClient::post(const QUrl& url, const QByteArray& body,
                                     const HttpRequestOptions& options) {
    return send(QByteArrayLiteral("POST"), url, body, options);
}

QFuture<HttpResult> HttpClient::send(const QByteArray& verb, const QUrl& url,
                                     const QByteArray& body, const HttpRequestOptions& options) {
    auto* exchange = new Exchange(this, verb, url, body, options);
    // The future may already be finished here; the exchange itself still exists, as deleteLater()
    // waits for the event loop.
    return exchange->future();
}

}  // namespace olvani
