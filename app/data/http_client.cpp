/*
 * Runs GET and POST requests through libcurl and delivers the answers as futures. HttpClient
 * creates one self-deleting Exchange per request, and its constructor already starts the transfer.
 * Control goes from open() and configure() to the loop's callback into ended(), and from there
 * either to complete() or through follow() back to open() for the next address. Header and body
 * bytes pass through a new HttpResponseReader for each step, while the curl handle, the deadline
 * and the redirect count span the whole exchange. Failures meet in fail(), which also ends in
 * complete().
 */
#include "data/http_client.h"

#include "data/curl_loop.h"
#include "data/http_response.h"

#include <QDeadlineTimer>
#include <QPointer>
#include <QPromise>

#include <curl/curl.h>

#include <memory>
#include <utility>

namespace olvani {

Q_LOGGING_CATEGORY(lcNet, "olvani.net")

namespace {

constexpr int maxRedirects = 10;

bool isRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// One request and its answer, redirects included; finishes the promise exactly once.
// Redirects are followed here rather than by curl, so that each step is checked
// (never from HTTPS to HTTP) and a POST turned into a GET loses its Content-Type.
class Exchange : public QObject {
public:
    Exchange(QObject* owner, std::shared_ptr<CurlLoop> loop, QByteArray verb, QUrl url,
             QByteArray body, const HttpRequestOptions& options, QString caFile)
        : QObject(owner),
          _loop(std::move(loop)),
          _verb(std::move(verb)),
          _url(std::move(url)),
          _body(std::move(body)),
          _contentType(options.contentType),
          _options(options),
          _caFile(std::move(caFile)),
          _deadline(options.timeout, Qt::PreciseTimer) {
        _promise.start();
        // Taken before open(), because an address refused there finishes and moves away the
        // promise while the constructor is still running.
        _future = _promise.future();
        open();
    }

    ~Exchange() override {
        // When the client goes away first, the unfinished promise ends cancelled.
        if (_easy) {
            // The loop has to let go of the handle before curl frees it.
            _loop->cancel(_easy);
            curl_easy_cleanup(_easy);
        }
        // Freed after the handle, since curl holds only a pointer to this list.
        curl_slist_free_all(_headers);
    }

    QFuture<HttpResult> future() const { return _future; }

private:
    void open() {
        const bool tls = _url.scheme() == u"https";
        // Redirect targets pass this check too, so a redirect from http to some other scheme ends
        // here as a failure.
        if (!_url.isValid() || (!tls && _url.scheme() != u"http") || _url.host().isEmpty())
            return fail(QStringLiteral("not an HTTP address"));
        // Made for the first step and reused by later ones, so configure() has to set again
        // whatever a redirect changes.
        if (!_easy && !(_easy = curl_easy_init()))
            return fail(QStringLiteral("cannot start a transfer: out of memory"));
        // A new reader for each step keeps the head and body of a redirect answer out of the final
        // result.
        _reader = std::make_unique<HttpResponseReader>(_options.maxBodyBytes);
        _errorText[0] = '\0';
        configure();
        // The QPointer turns the callback into a no-op when the exchange is gone by the time the
        // transfer ends.
        _loop->start(_easy, [self = QPointer<Exchange>(this)](CURLcode result) {
            if (self) self->ended(result);
        });
    }

    void configure() {
        CURL* e = _easy;
        // curl copies string options, so temporaries will do here. The error buffer and the header
        // list are not copied and therefore live in members.
        curl_easy_setopt(e, CURLOPT_URL, _url.toEncoded().constData());
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, _errorText);
        curl_easy_setopt(e, CURLOPT_USERAGENT, "OlvaniFM");
        // The reader inflates, so that a compressed body cut off short fails the call.
        curl_easy_setopt(e, CURLOPT_HTTP_CONTENT_DECODING, 0L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!_caFile.isEmpty())
            curl_easy_setopt(e, CURLOPT_CAINFO, _caFile.toLocal8Bit().constData());
        // A proxy's answer to CONNECT is not the server's.
        curl_easy_setopt(e, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
        // The whole exchange, redirects included, has one time-out.
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, long(qMax<qint64>(1, _deadline.remainingTime())));
        curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Exchange::onHeader);
        curl_easy_setopt(e, CURLOPT_HEADERDATA, this);
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Exchange::onBody);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, this);

        // The previous step's list is replaced only now, between transfers, and the new one has to
        // live until its transfer ends.
        curl_slist_free_all(std::exchange(_headers, nullptr));
        _headers = curl_slist_append(_headers, "Accept-Encoding: gzip, deflate");
        if (_verb == "POST") {
            curl_easy_setopt(e, CURLOPT_POST, 1L);
            // The size goes before the copy: without it curl would measure the body as a C string
            // and stop at the first zero byte.
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(_body.size()));
            curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, _body.constData());
            // No form type unless the caller names one, no "Expect: 100-continue" wait.
            const QByteArray type = "Content-Type: " + _contentType;
            // With an empty type nothing follows the colon, which makes curl leave out its own
            // default Content-Type.
            _headers = curl_slist_append(_headers, type.constData());
            _headers = curl_slist_append(_headers, "Expect:");
        } else {
            // Also switches a reused handle back from POST after a redirect has changed the verb.
            curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
            if (!_contentType.isEmpty()) {
                const QByteArray type = "Content-Type: " + _contentType;
                _headers = curl_slist_append(_headers, type.constData());
            }
        }
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, _headers);
        // Left unset on purpose: CURLOPT_PROXY and CURLOPT_NOPROXY, so that curl takes
        // http_proxy, https_proxy and no_proxy from the environment.
    }

    // Returning a count other than the one handed in makes curl abort the transfer, so a failed
    // reader stops it at once. ended() then reports the reader's message.
    static size_t onHeader(char* data, size_t size, size_t count, void* self) {
        auto* exchange = static_cast<Exchange*>(self);
        const auto state =
            exchange->_reader->headerLine(QByteArrayView(data, qsizetype(size * count)));
        return state == HttpResponseReader::State::failed ? 0 : size * count;
    }

    static size_t onBody(char* data, size_t size, size_t count, void* self) {
        auto* exchange = static_cast<Exchange*>(self);
        const auto state = exchange->_reader->body(QByteArrayView(data, qsizetype(size * count)));
        return state == HttpResponseReader::State::failed ? 0 : size * count;
    }

    // The reader's failure is looked at first, because curl would only report that a callback
    // refused data. finish() runs once curl is content and can still fail the answer, for example
    // on a cut-off gzip stream. A redirect answer goes through the same checks before it is
    // followed.
    void ended(CURLcode result) {
        if (_reader->state() == HttpResponseReader::State::failed) return fail(_reader->error());
        if (result != CURLE_OK) return fail(describe(result));
        if (_reader->finish() == HttpResponseReader::State::failed) return fail(_reader->error());
        const int status = responseCode();
        char* location = nullptr;
        // As curl does not follow redirects itself here, this gives the absolute address that
        // Location leads to, or null without one. A 302 without Location is delivered as an
        // ordinary status.
        curl_easy_getinfo(_easy, CURLINFO_REDIRECT_URL, &location);
        if (isRedirect(status) && location && *location)
            return follow(status, QUrl::fromEncoded(location));
        HttpResult r;
        r.status = status;
        r.body = _reader->takeBody();
        r.outcome = _options.successCodes.contains(status) ? HttpResult::Outcome::success
                                                           : HttpResult::Outcome::otherStatus;
        complete(std::move(r));
    }

    // Prefers the detailed text curl left in the buffer to its general one. A time-out names the
    // whole allowance, not the remainder that the last step was given.
    QString describe(CURLcode result) const {
        const QString detail = _errorText[0] ? QString::fromUtf8(_errorText)
                                             : QString::fromUtf8(curl_easy_strerror(result));
        switch (result) {
            case CURLE_OPERATION_TIMEDOUT:
                return QStringLiteral("time-out after %1 ms").arg(_options.timeout.count());
            case CURLE_PARTIAL_FILE:
                return QStringLiteral("body cut off: ") + detail;
            default:
                return detail;
        }
    }

    int responseCode() const {
        long code = 0;
        curl_easy_getinfo(_easy, CURLINFO_RESPONSE_CODE, &code);
        // Where curl has no code, the status the reader took from the head stands in.
        return code ? int(code) : _reader->status();
    }

    void follow(int status, const QUrl& next) {
        // The tenth redirect is still followed; the eleventh fails.
        if (++_redirects > maxRedirects) return fail(QStringLiteral("too many redirects"));
        if (_url.scheme() == u"https" && next.scheme() != u"https")
            return fail(QStringLiteral("refused a redirect from HTTPS to ") +
                        next.toDisplayString());
        // As browsers do: 303, and 301/302 after a POST, continue with a GET without a body.
        if (status == 303 || ((status == 301 || status == 302) && _verb == "POST")) {
            // 307 and 308 skip this and repeat the request unchanged: a POST answered with 302
            // goes on as a GET, with 307 as a POST.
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
        HttpResult r;
        // A refused redirect thus fails with its own status, say 302, while an address refused
        // before any transfer gives 0.
        r.status = _easy ? responseCode() : 0;
        r.error = message;
        qCInfo(lcNet).noquote() << "request failed:" << _url.toDisplayString() << message;
        complete(std::move(r));
    }

    // The flag and the deferred deletion are set before the promise finishes, since the members
    // may be gone afterwards.
    void complete(HttpResult result) {
        _done = true;
        deleteLater();
        // A continuation may run inside finish() and destroy the client, and with it this
        // exchange: nothing of it is touched from here on.
        QPromise<HttpResult> promise = std::move(_promise);
        promise.addResult(std::move(result));
        promise.finish();
    }

    std::shared_ptr<CurlLoop> _loop;  // outlives the transfer, also past the client
    QByteArray _verb;
    QUrl _url;
    QByteArray _body;
    QByteArray _contentType;
    HttpRequestOptions _options;
    QString _caFile;
    // Started once and not renewed: with 10000 ms, a redirect answered after 3000 ms leaves 7000
    // ms for the next step. configure() passes at least 1, because curl takes 0 as no time-out.
    QDeadlineTimer _deadline;
    QPromise<HttpResult> _promise;
    QFuture<HttpResult> _future;
    CURL* _easy = nullptr;
    curl_slist* _headers = nullptr;
    char _errorText[CURL_ERROR_SIZE] = {};
    std::unique_ptr<HttpResponseReader> _reader;
    int _redirects = 0;
    bool _done = false;
};

}  // namespace

HttpClient::HttpClient(QObject* parent) : QObject(parent), _loop(CurlLoop::forThisThread()) {}

// The exchanges are children, deleted by ~QObject after the client's own members are gone. Their
// own reference to the loop lets them still cancel their transfers then.
HttpClient::~HttpClient() = default;

QFuture<HttpResult> HttpClient::get(const QUrl& url, const HttpRequestOptions& options) {
    return send(QByteArrayLiteral("GET"), url, {}, options);
}

QFuture<HttpResult> HttpClient::post(const QUrl& url, const QByteArray& body,
                                     const HttpRequestOptions& options) {
    return send(QByteArrayLiteral("POST"), url, body, options);
}

QFuture<HttpResult> HttpClient::send(const QByteArray& verb, const QUrl& url,
                                     const QByteArray& body, const HttpRequestOptions& options) {
    auto* exchange = new Exchange(this, _loop, verb, url, body, options, _caFile);
    return exchange->future();
}

}  // namespace olvani
