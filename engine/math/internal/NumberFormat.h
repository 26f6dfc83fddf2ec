#pragma once
// Internal to the formatting code (Format.cpp): numeric format strings applied
// to a number held as decimal digits. Use Engine::Format / FormatValue instead.

#include <cstdint>
#include <string>
#include <string_view>

namespace Engine::detail {

/// A finite number as significant decimal digits: |value| = 0.d1d2d3... x 10^scale.
struct DecimalNumber {
    enum class Source { Integer, Single, Double };
    Source source = Source::Integer;
    bool negative = false;
    std::string digits;  ///< no leading or trailing zeros; empty for zero
    int scale = 0;
    std::uint64_t bits = 0;  ///< integers: the two's-complement bit pattern (for X)
    int width = 0;           ///< integers: size of the source type in bits
    double binary = 0.0;     ///< floats and doubles: the exact value, for correctly rounded E and G
};

DecimalNumber FromSigned(long long value, int width);
DecimalNumber FromUnsigned(unsigned long long value, int width);
/// The shortest digits that read back as the same float / double.
DecimalNumber FromSingle(float value);
DecimalNumber FromDouble(double value);

/// `number` in a standard ("F2", "N0", "X8"...) or custom ("#,##0.00") numeric
/// format; empty means "G". Throws std::invalid_argument for a specifier the
/// source type does not support.
std::string FormatNumber(DecimalNumber number, std::string_view format);

}  // namespace Engine::detail
