// A small HTTP client on the event loop: one total time-out per request,
// success only on the status codes the caller names, a cap on the response body
// (as inflated, for a compressed one), TLS verification left on, no cookies;
// besides the caller's Content-Type it sends only Host, User-Agent, Accept and
// Accept-Encoding: gzip, deflate. Redirects are followed, never from HTTPS to
// HTTP.
//
// The transport is libcurl (connection reuse, HTTP/2, IPv6 with fallback, the
// proxies of the environment: http_proxy, https_proxy, no_proxy), on the
// thread's event loop (CurlLoop). The answer is checked by HttpResponseReader,
// so that every answer that does not add up fails the call: a body cut off or
// framed wrongly (curl), invalid or cut-off compressed data, lengths that
// disagree (the reader). QNetworkAccessManager (Qt 6.4) reports a cut-off or
// malformed chunked body, and a cut-off gzip body, as a complete answer.
#pragma once

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QLoggingCategory>
#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>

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

class CurlLoop;

class HttpClient : public QObject {
    Q_OBJECT
public:
    explicit HttpClient(QObject* parent = nullptr);
    ~HttpClient() override;

    // The returned future always finishes with a result (it carries no exception);
    // it is cancelled only when the client is destroyed first.
    QFuture<HttpResult> get(const QUrl& url, const HttpRequestOptions& options = {});
    QFuture<HttpResult> post(const QUrl& url, const QByteArray& body,
                             const HttpRequestOptions& options = {});

    // The certificate authorities (a PEM file) that HTTPS servers must be signed by
    // instead of the system's store; empty: the system's store. For tests.
    void setCaCertificatesFile(const QString& pemFile) { _caFile = pemFile; }

private:
    QFuture<HttpResult> send(const QByteArray& verb, const QUrl& url, const QByteArray& body,
                             const HttpRequestOptions& options);

    std::shared_ptr<CurlLoop> _loop;
    QString _caFile;
};

}  // namespace olvani
