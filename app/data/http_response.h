// Reads one HTTP/1.1 response from the bytes of a connection, strictly: the
// status line and headers, the body framed by Content-Length, by chunks or by
// the end of the connection, and a gzip or deflate body inflated as it
// arrives. Whatever does not add up (a malformed or cut-off chunk, fewer bytes
// than announced, invalid or cut-off compressed data, a body larger than the
// cap once inflated) fails the response with a message saying what.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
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

    // The next bytes from the connection. Bytes after a complete response are ignored.
    State feed(QByteArrayView bytes);
    // The peer closed the connection: that ends a body without a length, or cuts one off.
    State closed();

    State state() const { return _state; }
    int status() const { return _status; }  // 0 until the status line is read
    // The value of a header (the first, when it came more than once); empty when absent.
    QByteArray header(QByteArrayView name) const;
    const QByteArray& body() const { return _body; }
    QByteArray takeBody() { return std::move(_body); }
    const QString& error() const { return _error; }

private:
    enum class Framing { none, length, chunked, untilClose };
    enum class ChunkStep { size, data, dataEnd, trailer };
    class Inflater;

    bool readHead();
    bool startBody();
    bool readBody();
    bool readChunked();
    bool deliver(QByteArrayView raw);
    bool append(QByteArrayView decoded);
    bool finishBody();
    // Takes one line (without its CR LF or LF) from the buffer; false when none is whole yet.
    bool takeLine(QByteArray* line);
    bool fail(const QString& message);

    qint64 _maxBodyBytes;
    State _state = State::head;
    QByteArray _buffer;  // received, not yet consumed
    qsizetype _pos = 0;  // start of the unconsumed bytes in _buffer
    int _status = 0;
    QList<std::pair<QByteArray, QByteArray>> _headers;  // names lower-cased
    Framing _framing = Framing::none;
    qint64 _remaining = 0;  // of the Content-Length, or of the current chunk
    ChunkStep _chunkStep = ChunkStep::size;
    qsizetype _trailerBytes = 0;
    std::unique_ptr<Inflater> _inflater;
    qint64 _compressedBytes = 0;
    QByteArray _body;
    QString _error;
};

}  // namespace olvani
