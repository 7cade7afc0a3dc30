/*
 * Parses an HTTP/1.x response handed over in pieces of any size and collects its decoded body
 * under size limits. feed() appends to `_buffer`, where `_pos` marks how much has been consumed;
 * readHead() parses the head, startBody() picks the framing, and readBody() continues from there
 * on later calls. Body bytes pass through deliver(), which inflates them if needed, to append().
 * In these steps false means that fail() has run, while true may just mean waiting for more bytes.
 * closed() must be called when the connection ends, since that is what completes a body without a
 * stated length.
 */
#include "data/http_response.h"

#include <zlib.h>

#include <array>
#include <cctype>
#include <cstring>

namespace olvani {
namespace {

// These limits bound what is buffered or read while waiting for an end that may not come.
constexpr qsizetype maxHeadBytes = 64 * 1024;     // status line and headers
constexpr qsizetype maxChunkLineBytes = 1024;     // one chunk-size line
constexpr qsizetype maxTrailerBytes = 16 * 1024;  // the trailer section of a chunked body

// Joins repeated headers and comma lists into one list: "gzip, ,Chunked" gives "gzip" and
// "chunked".
QList<QByteArray> listValues(const QList<QByteArray>& values) {
    QList<QByteArray> items;
    for (const QByteArray& value : values) {
        for (const QByteArray& item : value.split(',')) {
            const QByteArray trimmed = item.trimmed().toLower();
            if (!trimmed.isEmpty()) items.append(trimmed);
        }
    }
    return items;
}

// Stricter than toInt() and toLongLong(), which also take a sign or leading blanks; empty text is
// refused.
bool isDigits(const QByteArray& text) {
    if (text.isEmpty()) return false;
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

QString quoted(QByteArrayView text) {
    return u'"' + QString::fromLatin1(text.first(qMin<qsizetype>(text.size(), 40))) + u'"';
}

}  // namespace

// Inflates a gzip (several members in a row allowed) or zlib ("deflate") stream piece by piece.
class HttpResponseReader::Inflater {
public:
    explicit Inflater(bool gzip) : _gzip(gzip) {
        // zlib reads the allocator fields during set-up, and null there selects its own.
        std::memset(&_z, 0, sizeof _z);
        // Adding 16 to the window bits makes zlib expect a gzip wrapper; without it, a zlib one.
        _ready = inflateInit2(&_z, gzip ? MAX_WBITS + 16 : MAX_WBITS) == Z_OK;
    }
    ~Inflater() {
        if (_ready) inflateEnd(&_z);
    }
    // A copy would share zlib's internal state and release it twice.
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    // Hands every inflated piece to `sink` (which may refuse it); false with `error` set on
    // invalid data.
    template <typename Sink>
    bool inflate(QByteArrayView raw, Sink&& sink, QString* error) {
        if (!_ready) {
            *error = QStringLiteral("cannot inflate the body: out of memory");
            return false;
        }
        _z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.data()));
        _z.avail_in = uInt(raw.size());
        std::array<char, 16 * 1024> out;
        bool outputFull = false;
        // zlib may hold back output when `out` is full, so the loop goes on even with the input
        // used up. Input that inflates to 40 KiB comes out as 16, 16 and 8 KiB, and the last,
        // unfilled round ends it.
        while (_z.avail_in > 0 || outputFull) {
            if (_ended) {
                // The stream ended exactly as `out` filled up: nothing is left to do.
                if (_z.avail_in == 0) break;
                if (!_gzip) {
                    *error = QStringLiteral("data after the end of the compressed body");
                    return false;
                }
                inflateReset(&_z);  // the next gzip member
                _ended = false;
            }
            _inStream = true;
            _z.next_out = reinterpret_cast<Bytef*>(out.data());
            _z.avail_out = uInt(out.size());
            const uInt inBefore = _z.avail_in;
            const int result = ::inflate(&_z, Z_NO_FLUSH);
            const qsizetype produced = qsizetype(out.size()) - _z.avail_out;
            outputFull = _z.avail_out == 0;
            // A refusal leaves `error` unset; the sink has to record its own reason, as append()
            // does.
            if (produced > 0 && !sink(QByteArrayView(out.data(), produced))) return false;
            if (result == Z_STREAM_END) {
                _ended = true;
                _inStream = false;
                continue;
            }
            // Z_BUF_ERROR only says that no progress was possible. With the input used up, as
            // after a round that filled `out` exactly, it is a normal pause; with input left it is
            // an error.
            const bool stuck = result == Z_BUF_ERROR && produced == 0 && inBefore == _z.avail_in;
            if ((result == Z_OK || result == Z_BUF_ERROR) && !stuck) continue;
            if (stuck && _z.avail_in == 0) break;  // needs more input
            *error = (_gzip ? QStringLiteral("invalid gzip body")
                            : QStringLiteral("invalid deflate body")) +
                     (_z.msg ? QStringLiteral(": ") + QString::fromLatin1(_z.msg) : QString());
            return false;
        }
        return true;
    }

    // False while a compressed stream has begun and not reached its end.
    bool atEnd() const { return !_inStream; }

private:
    z_stream _z;
    bool _gzip;
    bool _ready = false;
    bool _ended = false;
    // Differs from `!_ended` before the first byte: nothing has begun then, so an empty body with
    // a content coding passes atEnd().
    bool _inStream = false;
};

HttpResponseReader::HttpResponseReader(qint64 maxBodyBytes) : _maxBodyBytes(maxBodyBytes) {}

HttpResponseReader::~HttpResponseReader() = default;

// Case does not matter, because readHead() stores names in lower case. The first of several equal
// headers wins, and a missing one looks the same as an empty one.
QByteArray HttpResponseReader::header(QByteArrayView name) const {
    const QByteArray wanted = name.toByteArray().toLower();
    for (const auto& [key, value] : _headers)
        if (key == wanted) return value;
    return {};
}

HttpResponseReader::State HttpResponseReader::feed(QByteArrayView bytes) {
    if (_state == State::complete || _state == State::failed) return _state;
    // Consumed bytes are dropped only when nothing else is left or more than 64 KiB have piled up,
    // so that the rest is not moved on every call.
    if (_pos == _buffer.size()) {
        _buffer.clear();
        _pos = 0;
    } else if (_pos > 64 * 1024) {
        _buffer.remove(0, _pos);
        _pos = 0;
    }
    _buffer.append(bytes);
    if (_state == State::head)
        readHead();
    else
        readBody();
    return _state;
}

HttpResponseReader::State HttpResponseReader::closed() {
    switch (_state) {
        case State::complete:
        case State::failed:
            break;
        case State::head:
            fail(_buffer.isEmpty() ? QStringLiteral("connection closed without an answer")
                                   : QStringLiteral("connection closed within the response head"));
            break;
        case State::body:
            if (_framing == Framing::untilClose) {
                // Closing is the regular end of this framing, yet finishBody() still fails if a
                // compressed stream is unfinished.
                finishBody();
            } else if (_framing == Framing::length) {
                fail(QStringLiteral("body cut off: connection closed %1 bytes before its end")
                         .arg(_remaining));
            } else {
                fail(
                    QStringLiteral("chunked body cut off: connection closed before the last "
                                   "chunk"));
            }
            break;
    }
    return _state;
}

bool HttpResponseReader::takeLine(QByteArray* line) {
    const qsizetype end = _buffer.indexOf('\n', _pos);
    // `_pos` stays at the start of the line, so the next feed() tries it again whole.
    if (end < 0) return false;
    *line = _buffer.mid(_pos, end - _pos);
    if (line->endsWith('\r')) line->chop(1);
    _pos = end + 1;
    return true;
}

bool HttpResponseReader::readHead() {
    for (;;) {
        // Empty lines before a status line are allowed.
        while (_pos < _buffer.size() && (_buffer[_pos] == '\r' || _buffer[_pos] == '\n')) ++_pos;
        // Finds the blank line after either line ending; `bare` covers two plain newlines, and the
        // earlier match wins. In "HTTP/1.1 200 OK\r\n\r\n" the match is at 16, the head is the 16
        // bytes before it, whose '\r' is cut below, and `_pos` moves to 19.
        qsizetype end = _buffer.indexOf("\n\r\n", _pos);
        qsizetype skip = 3;
        const qsizetype bare = _buffer.indexOf("\n\n", _pos);
        if (bare >= 0 && (end < 0 || bare < end)) {
            end = bare;
            skip = 2;
        }
        // Tested for an unfinished head too, or one without an end would fill the buffer.
        if (end < 0 ? _buffer.size() - _pos > maxHeadBytes : end - _pos > maxHeadBytes)
            return fail(QStringLiteral("response head larger than %1 bytes").arg(maxHeadBytes));
        if (end < 0) return true;  // wait for the rest

        const QList<QByteArray> lines = _buffer.mid(_pos, end - _pos).split('\n');
        _pos = end + skip;
        // Fixed offsets: the minor version at 7, a blank at 8, the code at 9 to 11, then a blank
        // or the end. "HTTP/1.1 200" passes without a reason, "HTTP/1.1 2000" does not.
        QByteArray statusLine = lines.first();
        if (statusLine.endsWith('\r')) statusLine.chop(1);
        // "HTTP/1.x 200 reason"
        if (statusLine.size() < 12 || !statusLine.startsWith("HTTP/1.") ||
            !isDigits(statusLine.mid(7, 1)) || statusLine[8] != ' ' ||
            !isDigits(statusLine.mid(9, 3)) || (statusLine.size() > 12 && statusLine[12] != ' '))
            return fail(QStringLiteral("not an HTTP response: ") + quoted(statusLine));
        _status = statusLine.mid(9, 3).toInt();
        // Drops the headers of an interim answer read in an earlier round.
        _headers.clear();
        for (qsizetype i = 1; i < lines.size(); ++i) {
            QByteArray line = lines[i];
            if (line.endsWith('\r')) line.chop(1);
            if (!line.isEmpty() && (line[0] == ' ' || line[0] == '\t') && !_headers.isEmpty()) {
                _headers.last().second += ' ' + line.trimmed();  // an obsolete folded line
                continue;
            }
            const qsizetype colon = line.indexOf(':');
            // Refuses a line without a colon, an empty name and a name with a blank in it, such as
            // "Length : 5".
            if (colon <= 0 || line.left(colon).contains(' '))
                return fail(QStringLiteral("malformed header line: ") + quoted(line));
            _headers.append({line.left(colon).toLower(), line.mid(colon + 1).trimmed()});
        }
        // Tested before the 200 limit below, which would take 101 for an interim answer.
        if (_status == 101) return fail(QStringLiteral("the server switched protocols"));
        if (_status >= 200) break;
        _status = 0;  // an interim answer (100 Continue): the real one follows
    }
    // Set before startBody(), which may already move the state on to complete or failed.
    _state = State::body;
    return startBody();
}

bool HttpResponseReader::startBody() {
    QList<QByteArray> encodings, transfer, lengths;
    for (const auto& [name, value] : _headers) {
        if (name == "content-encoding") encodings.append(value);
        if (name == "transfer-encoding") transfer.append(value);
        if (name == "content-length") lengths.append(value);
    }
    QList<QByteArray> codings = listValues(encodings);
    // "identity" means no coding, so it does not count towards the single coding supported.
    codings.removeAll("identity");
    if (codings.size() > 1 || (codings.size() == 1 && codings[0] != "gzip" &&
                               codings[0] != "x-gzip" && codings[0] != "deflate"))
        return fail(QStringLiteral("unsupported content coding: ") + quoted(encodings.join(", ")));
    if (!codings.isEmpty()) _inflater = std::make_unique<Inflater>(codings[0] != "deflate");

    // These statuses carry no body, whatever their headers say.
    if (_status == 204 || _status == 304) return finishBody();
    if (!transfer.isEmpty()) {
        if (listValues(transfer) != QList<QByteArray>{"chunked"})
            return fail(QStringLiteral("unsupported transfer coding: ") +
                        quoted(transfer.join(", ")));
        _framing = Framing::chunked;  // a Content-Length beside it does not count
    } else if (!lengths.isEmpty()) {
        const QList<QByteArray> values = listValues(lengths);
        // Repeated lengths must agree: "12, 12" passes, "12, 13" fails. At most 18 digits always
        // fit a qint64.
        if (values.isEmpty() || values.count(values[0]) != values.size() || !isDigits(values[0]) ||
            values[0].size() > 18)
            return fail(QStringLiteral("invalid Content-Length: ") + quoted(lengths.join(", ")));
        _framing = Framing::length;
        _remaining = values[0].toLongLong();
        // The length of a compressed body says nothing about its inflated size, so there the limit
        // is left to append().
        if (!_inflater && _remaining > _maxBodyBytes)
            return fail(QStringLiteral("response body larger than %1 bytes").arg(_maxBodyBytes));
        if (_remaining == 0) return finishBody();
    } else {
        _framing = Framing::untilClose;
    }
    // Body bytes that came along with the head are already in the buffer and are read now.
    return readBody();
}

bool HttpResponseReader::readBody() {
    const auto available = [this] { return _buffer.size() - _pos; };
    switch (_framing) {
        case Framing::none:
            return true;
        case Framing::untilClose: {
            const QByteArrayView all(_buffer.constData() + _pos, available());
            _pos = _buffer.size();
            return deliver(all);
        }
        case Framing::length: {
            const qsizetype n = qsizetype(qMin<qint64>(_remaining, available()));
            // A view into `_buffer`, valid because bytes are moved or removed only in feed(), not
            // while a piece is delivered.
            const QByteArrayView part(_buffer.constData() + _pos, n);
            _pos += n;
            _remaining -= n;
            if (!deliver(part)) return false;
            // With 10 bytes remaining and 4 available, 6 are left and the reader waits. Bytes past
            // the stated length stay unread.
            return _remaining > 0 || finishBody();
        }
        case Framing::chunked:
            return readChunked();
    }
    return true;
}

// Can stop at any byte and resume, as the position is kept in `_chunkStep`, `_remaining` and
// `_trailerBytes`. "5\r\nhello\r\n0\r\n\r\n" goes through size, data, dataEnd and size to trailer,
// where the empty line finishes the body.
bool HttpResponseReader::readChunked() {
    QByteArray line;
    for (;;) {
        const qsizetype available = _buffer.size() - _pos;
        switch (_chunkStep) {
            case ChunkStep::size: {
                if (!takeLine(&line)) {
                    if (available > maxChunkLineBytes)
                        return fail(QStringLiteral("malformed chunked body: no chunk size"));
                    return true;
                }
                // hex digits, then optional blanks and ";extensions"
                qsizetype digits = 0;
                while (digits < line.size() && std::isxdigit(uchar(line[digits]))) ++digits;
                qsizetype i = digits;
                while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
                // 15 hex digits are 60 bits, which fit a qint64. "1a;x=1" gives 26, and the
                // extension is ignored.
                if (digits == 0 || digits > 15 || (i < line.size() && line[i] != ';'))
                    return fail(QStringLiteral("malformed chunked body: bad chunk size ") +
                                quoted(line));
                _remaining = line.left(digits).toLongLong(nullptr, 16);
                _chunkStep = _remaining == 0 ? ChunkStep::trailer : ChunkStep::data;
                break;
            }
            case ChunkStep::data: {
                const qsizetype n = qsizetype(qMin<qint64>(_remaining, available));
                // `_remaining` is above zero in this step, so zero here means the buffer is used
                // up.
                if (n == 0) return true;
                const QByteArrayView part(_buffer.constData() + _pos, n);
                _pos += n;
                _remaining -= n;
                if (!deliver(part)) return false;
                if (_remaining == 0) _chunkStep = ChunkStep::dataEnd;
                break;
            }
            case ChunkStep::dataEnd: {
                if (available == 0) return true;
                const char first = _buffer[_pos];
                // The '\n' may arrive with the next piece; past this line a '\r' has a byte after
                // it to look at.
                if (first == '\r' && available == 1) return true;
                if (first == '\n') {
                    _pos += 1;
                } else if (first == '\r' && _buffer[_pos + 1] == '\n') {
                    _pos += 2;
                } else {
                    return fail(
                        QStringLiteral("malformed chunked body: a chunk runs past its "
                                       "size"));
                }
                _chunkStep = ChunkStep::size;
                break;
            }
            case ChunkStep::trailer: {
                if (!takeLine(&line)) {
                    if (_trailerBytes + available > maxTrailerBytes)
                        return fail(QStringLiteral("malformed chunked body: trailer too large"));
                    return true;
                }
                // Trailer fields are counted, with 2 for the line break, and then dropped; the sum
                // runs across calls, so many short lines reach the limit too.
                _trailerBytes += line.size() + 2;
                if (_trailerBytes > maxTrailerBytes)
                    return fail(QStringLiteral("malformed chunked body: trailer too large"));
                if (line.isEmpty()) return finishBody();
                break;
            }
        }
    }
}

bool HttpResponseReader::deliver(QByteArrayView raw) {
    if (raw.isEmpty()) return true;
    if (!_inflater) return append(raw);
    // Compressed data is never much larger than what it inflates to; a stream of empty
    // blocks would otherwise run on until the time-out.
    _compressedBytes += raw.size();
    // For a body limit of 8 MiB this allows 16 MiB and 64 KiB of compressed input; the fixed part
    // leaves room when the limit is tiny.
    if (_compressedBytes > 2 * _maxBodyBytes + 64 * 1024)
        return fail(QStringLiteral("compressed body larger than %1 bytes").arg(_compressedBytes));
    QString error;
    if (_inflater->inflate(
            raw, [this](QByteArrayView decoded) { return append(decoded); }, &error))
        return true;
    // If append() refused a piece, it has already failed the reader with its own message and
    // `error` is empty.
    return _state == State::failed ? false : fail(error);
}

bool HttpResponseReader::append(QByteArrayView decoded) {
    // Checked before appending, so the body never grows past the limit; exactly reaching it is
    // allowed.
    if (_body.size() + decoded.size() > _maxBodyBytes)
        return fail(QStringLiteral("response body larger than %1 bytes").arg(_maxBodyBytes));
    _body.append(decoded);
    return true;
}

bool HttpResponseReader::finishBody() {
    // The framing can be satisfied while the compressed stream inside is not, for example when the
    // stated length covers only part of it.
    if (_inflater && !_inflater->atEnd())
        return fail(QStringLiteral("compressed body cut off before its end"));
    _state = State::complete;
    return true;
}

bool HttpResponseReader::fail(const QString& message) {
    // The first failure keeps its message. A partial body is discarded, and the constant false
    // lets callers write `return fail(...)`.
    if (_state != State::failed) {
        _state = State::failed;
        _error = message;
        _body.clear();
    }
    return false;
}

}  // namespace olvani
