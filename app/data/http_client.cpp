#include "data/http_client.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QPromise>
#include <QTimer>

#include <memory>

namespace olvani {

Q_LOGGING_CATEGORY(lcNet, "olvani.net")

namespace {

// Collects one reply; finishes the promise exactly once.
class Exchange : public QObject {
public:
    Exchange(QNetworkReply* reply, const HttpRequestOptions& options)
        : QObject(reply), _reply(reply), _options(options) {
        _promise.start();
        _timer.setSingleShot(true);
        _timer.setInterval(options.timeout);
        connect(&_timer, &QTimer::timeout, this, [this] {
            fail(QStringLiteral("time-out after %1 ms").arg(_options.timeout.count()));
        });
        connect(reply, &QNetworkReply::metaDataChanged, this, &Exchange::checkLength);
        connect(reply, &QNetworkReply::readyRead, this, &Exchange::read);
        connect(reply, &QNetworkReply::finished, this, &Exchange::finish);
        _timer.start();
    }

    // When the client goes away first, the unfinished promise ends cancelled.

    QFuture<HttpResult> future() { return _promise.future(); }

private:
    void checkLength() {
        const QVariant length = _reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > _options.maxBodyBytes) tooLarge();
    }

    void read() {
        if (_done) return;
        const qint64 room = _options.maxBodyBytes - _body.size();
        if (_reply->bytesAvailable() > room) {
            tooLarge();
            return;
        }
        _body.append(_reply->readAll());
    }

    void tooLarge() {
        fail(QStringLiteral("response body larger than %1 bytes").arg(_options.maxBodyBytes));
    }

    void finish() {
        if (_done) return;
        read();
        if (_done) return;
        HttpResult result;
        result.status = _reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const auto error = _reply->error();
        // Qt reports HTTP error statuses as reply errors; those are answers, not failures.
        const bool transportError =
            error != QNetworkReply::NoError &&
            (result.status == 0 || error < QNetworkReply::ContentAccessDenied);
        if (transportError) {
            fail(_reply->errorString());
            return;
        }
        result.body = std::move(_body);
        result.outcome = _options.successCodes.contains(result.status)
                             ? HttpResult::Outcome::success
                             : HttpResult::Outcome::otherStatus;
        complete(std::move(result));
    }

    void fail(const QString& message) {
        if (_done) return;
        HttpResult result;
        result.status = _reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        result.error = message;
        qCInfo(lcNet).noquote() << "request failed:" << _reply->url().toDisplayString() << message;
        complete(std::move(result));
        _reply->abort();
    }

    void complete(HttpResult result) {
        _done = true;
        _timer.stop();
        _promise.addResult(std::move(result));
        _promise.finish();
        _reply->deleteLater();
    }

    QNetworkReply* _reply;
    HttpRequestOptions _options;
    QPromise<HttpResult> _promise;
    QTimer _timer;
    QByteArray _body;
    bool _done = false;
};

}  // namespace

HttpClient::HttpClient(QObject* parent)
    : QObject(parent), _manager(new QNetworkAccessManager(this)) {}

QFuture<HttpResult> HttpClient::get(const QUrl& url, const HttpRequestOptions& options) {
    return send(QByteArrayLiteral("GET"), url, {}, options);
}

QFuture<HttpResult> HttpClient::post(const QUrl& url, const QByteArray& body,
                                     const HttpRequestOptions& options) {
    return send(QByteArrayLiteral("POST"), url, body, options);
}

QFuture<HttpResult> HttpClient::send(const QByteArray& verb, const QUrl& url,
                                     const QByteArray& body, const HttpRequestOptions& options) {
    QNetworkRequest request(url);
    // Nothing is remembered between requests: no cookies, no cache.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    if (!options.contentType.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, options.contentType);
    QNetworkReply* reply =
        verb == "GET" ? _manager->get(request) : _manager->sendCustomRequest(request, verb, body);
    auto* exchange = new Exchange(reply, options);
    return exchange->future();
}

}  // namespace olvani
