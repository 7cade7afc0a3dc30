// A small HTTP/1.1 client on the event loop: one total time-out per request,
// success only on the status codes the caller names, a cap on the response body
// (as inflated, for a compressed one), TLS verification left on, no cookies;
// besides the caller's Content-Type it sends only Host, User-Agent,
// Accept-Encoding: gzip and Connection: close. Redirects are followed, never
// from HTTPS to HTTP.
//
// It speaks HTTP/1.1 itself over QTcpSocket / QSslSocket, one connection per
// request, so that every answer that does not add up fails the call: a body
// cut off or framed wrongly, invalid or cut-off compressed data.
// QNetworkAccessManager (Qt 6.4) reports a cut-off or malformed chunked body,
// and a cut-off gzip body, as a complete answer.
#pragma once

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QLoggingCategory>
#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>

namespace olvani {

Q_DECLARE_LOGGING_CATEGORY(lcNet)

struct HttpRequestOptions {
    std::chrono::milliseconds timeout{10000};  // total: connect, send, wait and read
    QList<int> successCodes{200};              // every other status is not a success
    qint64 maxBodyBytes = 8 * 1024 * 1024;     // a larger body fails the call
    QByteArray contentType;                    // for bodies we send, e.g. "application/json"
};

struct HttpResult {
    enum class Outcome {
        success,      // a status the caller named; body read in full
        otherStatus,  // the server answered with another status; body (capped) kept
        failed,       // connection failure, time-out, body too large or malformed, TLS error …
    };
    Outcome outcome = Outcome::failed;
    int status = 0;  // 0 when no status line arrived
    QByteArray body;
    QString error;  // set when failed

    bool ok() const { return outcome == Outcome::success; }
    bool failed() const { return outcome == Outcome::failed; }
};

class HttpClient : public QObject {
    Q_OBJECT
public:
    explicit HttpClient(QObject* parent = nullptr);

    // The returned future always finishes with a result (it carries no exception);
    // it is cancelled only when the client is destroyed first.
    QFuture<HttpResult> get(const QUrl& url, const HttpRequestOptions& options = {});
    QFuture<HttpResult> post(const QUrl& url, const QByteArray& body,
                             const HttpRequestOptions& options = {});

private:
    QFuture<HttpResult> send(const QByteArray& verb, const QUrl& url, const QByteArray& body,
                             const HttpRequestOptions& options);
};

}  // namespace olvani
