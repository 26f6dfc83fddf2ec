#pragma once
// Short identifiers over the 62 characters "0-9A-Za-z". Thread-safe.

#include <cstddef>
#include <string>
#include <string_view>

namespace Pelmark::Utility {

class SimpleGuid {
public:
    static constexpr std::string_view kAlphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    /// `length` random characters.
    static std::string NewGuid(std::size_t length);
    /// The first identifier of a length ("000...").
    static std::string First(std::size_t length);
    /// The next identifier in counting order ("0z" -> "10"); after the last one it wraps to the first.
    static std::string Next(std::string_view guid);
};

}  // namespace Pelmark::Utility
