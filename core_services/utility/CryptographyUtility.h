#pragma once
// MD5 digests (RFC 1321) as 32 lower-case hexadecimal characters. Not for
// security: the framework uses them as content identifiers. Pure, thread-safe.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Pelmark::Utility {

class CryptographyUtility {
public:
    /// The digest of the text's bytes (the framework's texts are UTF-8).
    static std::string MD5(std::string_view text);
    static std::string MD5(const std::vector<std::uint8_t>& bytes);
    static std::string MD5(const void* data, std::size_t size);
};

}  // namespace Pelmark::Utility
