// Checks and decodes one HTTP response as the transport (libcurl) hands it over:
// the head line by line, then the body with its framing (chunks, length) already
// taken off. What libcurl lets through is caught here: a gzip or deflate body cut
// off before the end of its compressed stream, Content-Length fields that
// disagree, a content coding we do not speak. The body is inflated here too, so
// that the cap counts it as inflated and a cut-off stream fails the response.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>

namespace olvani {

class HttpResponseReader {
public:
    enum class State { head, body, complete, failed };

    // `maxBodyBytes` caps the body as the caller gets it, after inflating.
    explicit HttpResponseReader(qint64 maxBodyBytes);
    ~HttpResponseReader();
    HttpResponseReader(const HttpResponseReader&) = delete;
    HttpResponseReader& operator=(const HttpResponseReader&) = delete;

    // One line of the head, with or without its CR LF: a status line ("HTTP/1.1 200 OK",
    // "HTTP/2 200") starts a head, which replaces any before it (an interim 1xx answer), and
    // the empty line ends it.
    State headerLine(QByteArrayView line);
    // The next bytes of the body as the transport framed them off.
    State body(QByteArrayView bytes);
    // The transport has delivered the whole body.
    State finish();

    State state() const { return _state; }
    int status() const { return _status; }  // 0 until a status line is read
    const QByteArray& bodyBytes() const { return _body; }
    QByteArray takeBody() { return std::move(_body); }
    const QString& error() const { return _error; }

private:
    class Inflater;

    bool startBody();
    bool append(QByteArrayView decoded);
    bool fail(const QString& message);

    qint64 _maxBodyBytes;
    State _state = State::head;
    int _status = 0;
    QByteArray _encodings;  // every Content-Encoding value, comma-joined
    QByteArray _lengths;    // every Content-Length value, comma-joined
    qsizetype _headBytes = 0;
    std::unique_ptr<Inflater> _inflater;
    qint64 _compressedBytes = 0;
    QByteArray _body;
    QString _error;
};

}  // namespace olvani
