#pragma once
// Culture-invariant text formatting in the style of the engine's scripting
// runtime (C# composite formatting and numeric format strings):
//
//     Format("{0,-8}|{1,6:F2}|{2:N0}", name, 3.14159f, 1234567)  ->  "Ann     |  3.14|1,234,567"
//
// Pattern items are {index[,alignment][:format]}; "{{" and "}}" are literal
// braces. A positive alignment pads on the left, a negative one on the right.
// Numeric formats: D[n] X[n] F[n] N[n] P[n] E[n] G[n] R, or a custom pattern of
// 0 # . , % with 'quoted' / \escaped literals and up to three ;-separated
// sections (positive;negative;zero). F, N, P and custom patterns round the
// shortest digits that read back as the same float/double, half away from zero
// (2.675 -> "2.68" with F2, though the stored binary value is a little below).
// E and G with a digit count round the exact binary value to nearest, ties to
// even; integers always round half away from zero. A value that rounds to zero
// prints without a minus sign. Defaults: float prints like "G7" (0.1f -> "0.1",
// 123456789f -> "1.234568E+08"), double prints its shortest round-trip form
// ("1E-07", "1.2345678901234567E+20"), bool prints True/False, and NaN and the
// infinities print "NaN", "Infinity", "-Infinity" whatever the format.
// All functions are pure and thread-safe.

#include <concepts>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace Engine {

/// One argument of Format: an integer, float, double, bool, character or string
/// (copied), or any object with a ToString() method (formatted once, as text).
/// A char prints as the character; other small integer types print as numbers.
class FormatArg {
public:
    FormatArg(int v) : value_(Signed{v, sizeof(v) * 8}) {}
    FormatArg(long v) : value_(Signed{v, sizeof(v) * 8}) {}
    FormatArg(long long v) : value_(Signed{v, sizeof(v) * 8}) {}
    FormatArg(unsigned v) : value_(Unsigned{v, sizeof(v) * 8}) {}
    FormatArg(unsigned long v) : value_(Unsigned{v, sizeof(v) * 8}) {}
    FormatArg(unsigned long long v) : value_(Unsigned{v, sizeof(v) * 8}) {}
    FormatArg(float v) : value_(v) {}
    FormatArg(double v) : value_(v) {}
    FormatArg(bool v) : value_(v) {}
    FormatArg(char v) : value_(std::string(1, v)) {}
    FormatArg(const char* v) : value_(std::string(v)) {}
    FormatArg(std::string v) : value_(std::move(v)) {}
    FormatArg(std::string_view v) : value_(std::string(v)) {}
    template <typename T>
        requires requires(const T& object) {
            { object.ToString() } -> std::convertible_to<std::string>;
        }
    FormatArg(const T& object) : value_(std::string(object.ToString())) {}
    /// Other pointers would silently convert to bool.
    FormatArg(const void*) = delete;

private:
    struct Signed {
        long long value;
        int bits;
    };
    struct Unsigned {
        unsigned long long value;
        int bits;
    };
    std::variant<Signed, Unsigned, float, double, bool, std::string> value_;

    friend std::string FormatValue(const FormatArg& value, std::string_view format);
};

/// One value in a format string (empty: the type's default), like C#'s
/// value.ToString(format, CultureInfo.InvariantCulture). Strings and bools
/// ignore the format. Throws std::invalid_argument for a numeric specifier the
/// type does not support (X on a float, R on an integer, an unknown letter).
std::string FormatValue(const FormatArg& value, std::string_view format = {});

/// "(a, b, c)": the components in `format`, as the math types print themselves.
std::string FormatTuple(std::span<const float> components, std::string_view format);

/// The pattern with each item replaced by its formatted argument. Throws
/// std::invalid_argument for a malformed pattern (unclosed or stray brace, bad
/// index or alignment), an index past the arguments, or a bad numeric format.
std::string Format(std::string_view pattern, const std::vector<FormatArg>& args);

template <typename... Args>
    requires(std::is_constructible_v<FormatArg, const Args&> && ...)
std::string Format(std::string_view pattern, const Args&... args) {
    return Format(pattern, std::vector<FormatArg>{FormatArg(args)...});
}

/// The default text of a float ("G7" form) and of a double (shortest round trip).
std::string ToInvariantString(float value);
std::string ToInvariantString(double value);

/// The whole of `text` as a number: optional sign, digits with an optional "."
/// fraction and exponent, or Infinity / NaN (any case). No whitespace, no
/// thousands separators, no locale. Nullopt otherwise, or when out of range.
std::optional<double> ParseInvariantDouble(std::string_view text);
/// The whole of `text` as an int: optional sign and decimal digits only.
std::optional<int> ParseInvariantInt(std::string_view text);

}  // namespace Engine
