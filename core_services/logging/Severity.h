#pragma once
// Message severities of the filtered logger, used as bit flags in filters.

#include <cstdint>

namespace Pelmark::FilteredLogger {

enum class Severity : std::int32_t {
    None = 0,
    Info = 1,
    Warning = 2,
    Error = 4,
    All = 7,
};

/// The filter value that configuration files use for "everything" (all bits but the sign).
inline constexpr Severity kAllSeverities = static_cast<Severity>(0x7FFFFFFF);

constexpr Severity operator|(Severity a, Severity b) {
    return static_cast<Severity>(static_cast<std::int32_t>(a) | static_cast<std::int32_t>(b));
}
constexpr Severity operator&(Severity a, Severity b) {
    return static_cast<Severity>(static_cast<std::int32_t>(a) & static_cast<std::int32_t>(b));
}
/// Whether `filter` lets messages of `severity` through.
constexpr bool Accepts(Severity filter, Severity severity) {
    return (static_cast<std::int32_t>(filter) & static_cast<std::int32_t>(severity)) != 0;
}
/// A filter from the three switches of the configuration screens.
constexpr Severity MakeFilter(bool info, bool warning, bool error) {
    return static_cast<Severity>((info ? 1 : 0) | (warning ? 2 : 0) | (error ? 4 : 0));
}

}  // namespace Pelmark::FilteredLogger
