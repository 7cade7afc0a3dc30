// The blanks trimmed from the ends of a listener's text. The app and the local
// network's API server share this one set, so the form's "blank" and the
// server's "missing" always agree.
#pragma once

namespace olvani {

// Every Unicode white space (tab, line breaks, space, NEL, no-break space, U+1680,
// U+2000-U+200A, U+2028, U+2029, U+202F, U+205F, U+3000) and the invisible code
// points that paste like a blank: zero-width space U+200B, word joiner U+2060,
// byte order mark U+FEFF, Mongolian vowel separator U+180E.
constexpr bool isBlankCodePoint(char32_t cp) {
    switch (cp) {
        case 0x09:
        case 0x0A:
        case 0x0B:
        case 0x0C:
        case 0x0D:
        case 0x20:
        case 0x85:
        case 0xA0:
        case 0x1680:
        case 0x180E:
        case 0x200B:
        case 0x2028:
        case 0x2029:
        case 0x202F:
        case 0x205F:
        case 0x2060:
        case 0x3000:
        case 0xFEFF:
            return true;
        default:
            return cp >= 0x2000 && cp <= 0x200A;
    }
}

}  // namespace olvani
