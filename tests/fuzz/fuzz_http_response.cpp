// libFuzzer target: arbitrary bytes from a server into the HTTP response reader,
// fed in pieces of varying size, then the connection closed.
#include "data/http_response.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

using namespace olvani;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The first byte sets the cap and how the rest is cut into pieces.
    const qint64 cap = 64 + qint64(data[0]) * 256;
    const size_t step = 1 + data[0] % 97;
    HttpResponseReader reader(cap);
    size_t pos = 1;
    while (pos < size && reader.state() != HttpResponseReader::State::complete &&
           reader.state() != HttpResponseReader::State::failed) {
        const size_t n = std::min(step, size - pos);
        reader.feed(QByteArrayView(reinterpret_cast<const char*>(data + pos), qsizetype(n)));
        pos += n;
    }
    const HttpResponseReader::State state = reader.closed();
    if (reader.body().size() > cap) __builtin_trap();  // the cap holds after inflating
    if (state == HttpResponseReader::State::failed && reader.error().isEmpty()) __builtin_trap();
    if (state == HttpResponseReader::State::complete &&
        (reader.status() < 100 || reader.status() > 999))
        __builtin_trap();
    return 0;
}
