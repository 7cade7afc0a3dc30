// Small helpers for the texts listeners send: UTF-8, possibly pasted from anywhere.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace olvani::net {

// True for the code points trimmed from the ends of a listener's text: every Unicode white
// space (tab, line breaks, space, no-break space, the typographic spaces U+2000-U+200A, U+3000
// ...) and the invisible ones that paste like a blank (zero-width space U+200B, word joiner
// U+2060, byte order mark U+FEFF, Mongolian vowel separator U+180E).
bool isBlankCodePoint(char32_t cp);

// text without those code points at either end. Bytes that are not valid UTF-8 are kept.
std::string trimBlank(std::string_view text);

// Number of code points of a UTF-8 text (bytes that do not continue a sequence).
size_t codePoints(std::string_view text);

}  // namespace olvani::net
