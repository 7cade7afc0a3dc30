#include "text.h"

namespace olvani::net {
namespace {

// Decodes the code point that starts at text[i]; len is its length in bytes. A byte that does
// not start a valid sequence gives U+FFFD with length 1 (never a blank).
char32_t decodeAt(std::string_view text, size_t i, size_t& len) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char b0 = byte(i);
    len = 1;
    if (b0 < 0x80) return b0;
    size_t n = 0;
    char32_t cp = 0;
    if ((b0 & 0xE0) == 0xC0) {
        n = 2;
        cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        n = 3;
        cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        n = 4;
        cp = b0 & 0x07;
    } else {
        return 0xFFFD;
    }
    if (i + n > text.size()) return 0xFFFD;
    for (size_t k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0xFFFD;
        cp = cp << 6 | (byte(i + k) & 0x3F);
    }
    len = n;
    return cp;
}

}  // namespace

std::string trimBlank(std::string_view text) {
    size_t begin = 0;
    while (begin < text.size()) {
        size_t len = 0;
        if (!isBlankCodePoint(decodeAt(text, begin, len))) break;
        begin += len;
    }
    size_t end = text.size();
    while (end > begin) {
        // Step back to the first byte of the last code point (at most four bytes).
        size_t start = end - 1;
        while (start > begin && end - start < 4 &&
               (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
            --start;
        size_t len = 0;
        const char32_t cp = decodeAt(text, start, len);
        if (start + len != end || !isBlankCodePoint(cp)) break;
        end = start;
    }
    return std::string(text.substr(begin, end - begin));
}

size_t codePoints(std::string_view text) {
    size_t n = 0;
    for (unsigned char c : text) n += (c & 0xC0) != 0x80;
    return n;
}

}  // namespace olvani::net
