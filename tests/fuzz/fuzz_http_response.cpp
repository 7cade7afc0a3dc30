// libFuzzer target: an arbitrary response head and body from a server into the
// response reader, as the transport hands them over: the head line by line, then
// the body in pieces of varying size, then its end.
#include "data/http_response.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

using namespace olvani;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The first byte sets the cap and how the body is cut into pieces.
    const qint64 cap = 64 + qint64(data[0]) * 256;
    const size_t step = 1 + data[0] % 97;
    const QByteArrayView input(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    HttpResponseReader reader(cap);
    // The head ends at the first empty line, as the transport delimits it.
    const qsizetype headEnd = input.indexOf("\r\n\r\n");
    const QByteArrayView head = headEnd < 0 ? input : input.first(headEnd + 4);
    qsizetype pos = 0;
    while (pos < head.size()) {
        const qsizetype newline = head.indexOf('\n', pos);
        const qsizetype end = newline < 0 ? head.size() : newline + 1;
        reader.headerLine(head.sliced(pos, end - pos));
        pos = end;
    }
    while (pos < input.size() && reader.state() == HttpResponseReader::State::body) {
        const qsizetype n = std::min<qsizetype>(qsizetype(step), input.size() - pos);
        reader.body(input.sliced(pos, n));
        pos += n;
    }
    const HttpResponseReader::State state = reader.finish();
    if (reader.bodyBytes().size() > cap) __builtin_trap();  // the cap holds after inflating
    if (state == HttpResponseReader::State::failed && reader.error().isEmpty()) __builtin_trap();
    if (state == HttpResponseReader::State::complete &&
        (reader.status() < 100 || reader.status() > 999))
        __builtin_trap();
    return 0;
}
