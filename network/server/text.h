// Small helpers for the texts listeners send: UTF-8, possibly pasted from anywhere.
#pragma once

#include "core/blank_text.h"  // isBlankCodePoint: the same blanks the app trims

#include <cstddef>
#include <string>
#include <string_view>

namespace olvani::net {

// text without blanks (olvani::isBlankCodePoint) at either end. Bytes that are not valid
// UTF-8 are kept.
std::string trimBlank(std::string_view text);

// Number of code points of a UTF-8 text (bytes that do not continue a sequence).
size_t codePoints(std::string_view text);

}  // namespace olvani::net
