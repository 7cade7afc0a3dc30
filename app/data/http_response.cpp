/*
 * Takes one HTTP answer apart as it arrives and decides whether it can be used. headerLine()
 * collects the status and two header fields until the empty line, where startBody() checks them
 * and picks an inflater if the body is compressed. body() sends the bytes, inflated where needed,
 * through append(), which enforces the cap, and finish() checks that a compressed stream reached
 * its end. The state moves from head to body to complete, and errors lead to failed, which it does
 * not leave. Calls have to come in that order.
 */
#include "data/http_response.h"

#include <QList>

#include <zlib.h>

#include <array>
#include <cstring>

namespace olvani {
namespace {

// Counted over all heads of one answer, interim ones included, so a run of 100 answers cannot go
// on without limit.
constexpr qsizetype maxHeadBytes = 64 * 1024;  // status line and headers

// Stricter than Qt's number parsing, which would also accept a sign: "+20" is refused here, and so
// is empty text.
bool isDigits(QByteArrayView text) {
    if (text.isEmpty()) return false;
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// The items of a comma-separated list, trimmed and lower-cased, empty ones left out.
QList<QByteArray> listValues(const QByteArray& values) {
    QList<QByteArray> items;
    for (const QByteArray& item : values.split(',')) {
        const QByteArray trimmed = item.trimmed().toLower();
        if (!trimmed.isEmpty()) items.append(trimmed);
    }
    return items;
}

// Keeps at most 40 bytes so that messages stay short. Latin-1 gives a character for every byte,
// whatever the server sent.
QString quoted(QByteArrayView text) {
    return u'"' + QString::fromLatin1(text.first(qMin<qsizetype>(text.size(), 40))) + u'"';
}

// "HTTP/1.1 200 OK", "HTTP/2 200": the status code, or 0 when `line` is no status line.
int statusOf(QByteArrayView line) {
    if (!line.startsWith("HTTP/")) return 0;
    const qsizetype space = line.indexOf(' ');
    // The code needs three characters after the space. In "HTTP/2 200" the space is at 6 and the
    // size is 10, which just suffices.
    if (space < 0 || line.size() < space + 4) return 0;
    const QByteArrayView code = line.sliced(space + 1, 3);
    // A fourth digit is refused, so "HTTP/1.1 2000" is no status line.
    if (!isDigits(code) || (line.size() > space + 4 && line[space + 4] != ' ')) return 0;
    return code.toByteArray().toInt();
}

// Repeated fields end up in one list: Content-Length 5 and then 6 gives "5,6", which startBody()
// finds to disagree.
void appendListValue(QByteArray* list, QByteArrayView value) {
    if (!list->isEmpty()) list->append(',');
    list->append(value.trimmed());
}

}  // namespace

// Inflates a gzip (several members in a row allowed) or zlib ("deflate") stream piece by piece.
class HttpResponseReader::Inflater {
public:
    explicit Inflater(bool gzip) : _gzip(gzip) {
        std::memset(&_z, 0, sizeof _z);
        // Adding 16 to the window bits makes zlib expect a gzip header and trailer; without it, it
        // expects the zlib format.
        _ready = inflateInit2(&_z, gzip ? MAX_WBITS + 16 : MAX_WBITS) == Z_OK;
    }
    ~Inflater() {
        // Only a stream that was set up may be ended.
        if (_ready) inflateEnd(&_z);
    }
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
        // zlib's interface wants a non-const pointer but does not write to the input. The pointer
        // is set anew on each call, as the caller's bytes are not kept.
        _z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.data()));
        _z.avail_in = uInt(raw.size());
        std::array<char, 16 * 1024> out;
        bool outputFull = false;
        // A full output buffer may mean that zlib still holds data, so the loop goes on even with
        // the input used up. A body of 40000 bytes comes out as 16384, 16384 and 7232.
        while (_z.avail_in > 0 || outputFull) {
            // The end of a stream is remembered across calls, because the next gzip member may
            // begin in a later piece. Bytes that follow the last member are read as a new one and
            // fail if they have no gzip header.
            if (_ended) {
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
            // The sink has recorded its own reason by now, so `error` stays empty.
            if (produced > 0 && !sink(QByteArrayView(out.data(), produced))) return false;
            if (result == Z_STREAM_END) {
                _ended = true;
                _inStream = false;
                continue;
            }
            // No output and no input taken means no progress. That is normal when the last round
            // filled the buffer exactly and nothing was left over; with input remaining it is an
            // error.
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
    bool _inStream = false;
};

HttpResponseReader::HttpResponseReader(qint64 maxBodyBytes) : _maxBodyBytes(maxBodyBytes) {}

HttpResponseReader::~HttpResponseReader() = default;

HttpResponseReader::State HttpResponseReader::headerLine(QByteArrayView line) {
    // Changes nothing once the body has begun, so trailers cannot alter the status or the lengths.
    if (_state != State::head) return _state;  // trailer fields after a chunked body
    while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
    // The line ending is counted as two bytes whether or not the caller passed it, so empty lines
    // add up as well.
    _headBytes += line.size() + 2;
    if (_headBytes > maxHeadBytes) {
        fail(QStringLiteral("response head larger than %1 bytes").arg(maxHeadBytes));
        return _state;
    }
    // Starts a head afresh: what an interim answer said about coding and length must not apply to
    // the final one.
    if (const int status = statusOf(line)) {
        _status = status;
        _encodings.clear();
        _lengths.clear();
        return _state;
    }
    if (_status == 0) {
        fail(QStringLiteral("not an HTTP response: ") + quoted(line));
        return _state;
    }
    if (line.isEmpty()) {
        // An interim answer (100 Continue) is followed by the real one.
        if (_status >= 200) startBody();
        return _state;
    }
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0) {
        fail(QStringLiteral("malformed header line: ") + quoted(line));
        return _state;
    }
    const QByteArray name = line.first(colon).trimmed().toByteArray().toLower();
    if (name == "content-encoding") appendListValue(&_encodings, line.sliced(colon + 1));
    if (name == "content-length") appendListValue(&_lengths, line.sliced(colon + 1));
    return _state;
}

// Lengths "5, 5" pass and "5, 6" fail. At most 18 digits are allowed, so that the number fits a
// qint64. With compression the length counts the raw bytes and says nothing about the inflated
// size, so only an uncompressed body can be refused here before it arrives.
bool HttpResponseReader::startBody() {
    _state = State::body;
    QList<QByteArray> codings = listValues(_encodings);
    codings.removeAll("identity");
    if (codings.size() > 1 || (codings.size() == 1 && codings[0] != "gzip" &&
                               codings[0] != "x-gzip" && codings[0] != "deflate"))
        return fail(QStringLiteral("unsupported content coding: ") + quoted(_encodings));
    if (!codings.isEmpty()) _inflater = std::make_unique<Inflater>(codings[0] != "deflate");
    // The transport frames the body by the last length it was given; lengths that
    // disagree mean the answer cannot be trusted.
    if (!_lengths.isEmpty()) {
        const QList<QByteArray> values = listValues(_lengths);
        if (values.isEmpty() || values.count(values[0]) != values.size() || !isDigits(values[0]) ||
            values[0].size() > 18)
            return fail(QStringLiteral("invalid Content-Length: ") + quoted(_lengths));
        if (!_inflater && values[0].toLongLong() > _maxBodyBytes)
            return fail(QStringLiteral("response body larger than %1 bytes").arg(_maxBodyBytes));
    }
    return true;
}

HttpResponseReader::State HttpResponseReader::body(QByteArrayView raw) {
    if (_state == State::head && !raw.isEmpty())
        fail(QStringLiteral("body bytes before the end of the response head"));
    if (_state != State::body || raw.isEmpty()) return _state;
    if (!_inflater) {
        append(raw);
        return _state;
    }
    // Compressed data is never much larger than what it inflates to; a stream of empty
    // blocks would otherwise run on until the time-out.
    _compressedBytes += raw.size();
    // For a cap of 8 MiB the limit is 16842752 raw bytes.
    if (_compressedBytes > 2 * _maxBodyBytes + 64 * 1024) {
        fail(QStringLiteral("compressed body larger than %1 bytes").arg(_compressedBytes));
        return _state;
    }
    QString error;
    // When append() refused a piece, the state is already failed with its message; only zlib's own
    // errors are passed on here.
    if (!_inflater->inflate(
            raw, [this](QByteArrayView decoded) { return append(decoded); }, &error) &&
        _state != State::failed)
        fail(error);
    return _state;
}

// Needed because a compressed stream that stops early looks like one waiting for more input; only
// the end of the transfer tells them apart. A second call changes nothing.
HttpResponseReader::State HttpResponseReader::finish() {
    if (_state == State::head)
        fail(_status ? QStringLiteral("response head cut off")
                     : QStringLiteral("connection closed without an answer"));
    if (_state != State::body) return _state;
    if (_inflater && !_inflater->atEnd())
        fail(QStringLiteral("compressed body cut off before its end"));
    else
        _state = State::complete;
    return _state;
}

bool HttpResponseReader::append(QByteArrayView decoded) {
    // Checked before appending, so the body never exceeds the cap; one of exactly the cap's size
    // passes.
    if (_body.size() + decoded.size() > _maxBodyBytes)
        return fail(QStringLiteral("response body larger than %1 bytes").arg(_maxBodyBytes));
    _body.append(decoded);
    return true;
}

// The first message wins, and the partial body is dropped so that it cannot be taken for an
// answer. Returns false so that callers can return the call itself.
bool HttpResponseReader::fail(const QString& message) {
    if (_state != State::failed) {
        _state = State::failed;
        _error = message;
        _body.clear();
    }
    return false;
}

}  // namespace olvani
