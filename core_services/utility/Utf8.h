#pragma once
// UTF-8 helpers shared by the framework's text code. The framework keeps text as
// UTF-8 std::string; these walk it by code point. Pure functions, thread-safe.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace Pelmark::Utility::Utf8 {

/// One decoded code point and the number of bytes it took. `valid` is false for a
/// malformed, overlong, truncated or surrogate-encoding sequence (length is then 1).
struct Decoded {
    char32_t codePoint = 0;
    std::size_t length = 1;
    bool valid = false;
};

/// Decodes the sequence starting at byte `index` of `text` (index < text.size()).
Decoded DecodeAt(std::string_view text, std::size_t index);

/// Appends the UTF-8 form of `codePoint` (U+FFFD for surrogates and values past U+10FFFF).
void Append(std::string& out, char32_t codePoint);

/// Number of UTF-16 units the text would take (invalid bytes count one unit each).
std::size_t Utf16Length(std::string_view text);

}  // namespace Pelmark::Utility::Utf8
