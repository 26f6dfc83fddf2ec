#pragma once
// The kinds of consent, their statuses and what a consent view answers.
//
//   ConsentType asked = ConsentType::PrivacyPolicy | ConsentType::Analytics;
//   ToString(asked);                       // "PrivacyPolicy, Analytics"
//   ConsentViewResult ok({{ConsentType::Analytics, ConsentStatus::Granted}});
//   ConsentViewResult failed("Can't show multiple consent screens at once");
//
// Threading: plain values, safe to copy between threads.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/runtime/Routine.h"

namespace Pelmark::Privacy {

/// The kinds of consent, as flags (a mask combines several).
enum class ConsentType : std::int32_t {
    None = 0,
    PrivacyPolicy = 1,
    Analytics = 2,
    Profiling = 4,
    AdvertisingIdentifier = 8,
    Over16YearsOld = 16,
    All = 31,
};

constexpr ConsentType operator|(ConsentType a, ConsentType b) {
    return static_cast<ConsentType>(static_cast<std::int32_t>(a) | static_cast<std::int32_t>(b));
}
constexpr ConsentType operator&(ConsentType a, ConsentType b) {
    return static_cast<ConsentType>(static_cast<std::int32_t>(a) & static_cast<std::int32_t>(b));
}
constexpr ConsentType operator~(ConsentType a) { return static_cast<ConsentType>(~static_cast<std::int32_t>(a)); }
constexpr ConsentType& operator|=(ConsentType& a, ConsentType b) { return a = a | b; }
constexpr ConsentType& operator&=(ConsentType& a, ConsentType b) { return a = a & b; }
/// Whether `mask` shares at least one flag with `other`.
constexpr bool Overlaps(ConsentType mask, ConsentType other) { return (mask & other) != ConsentType::None; }
/// Whether every flag of `part` is in `mask`.
constexpr bool Contains(ConsentType mask, ConsentType part) { return (mask & part) == part; }

/// The five single flags in ascending order (every value but None and All).
inline constexpr std::array<ConsentType, 5> kSingleConsentTypes{
    ConsentType::PrivacyPolicy, ConsentType::Analytics, ConsentType::Profiling, ConsentType::AdvertisingIdentifier,
    ConsentType::Over16YearsOld};
/// Whether `type` is exactly one of the five single flags.
bool IsSingleConsentType(ConsentType type);

/// The flag's name; a combination as the names joined by ", " in flag order;
/// "None" and "All" for those values; a value with undefined bits as its number.
std::string ToString(ConsentType type);

enum class ConsentStatus : std::int32_t { Unknown = 0, Granted = 1, Denied = 2 };

/// "Unknown", "Granted", "Denied"; any other value as its number.
std::string ToString(ConsentStatus status);
/// Whether `status` is one of the three defined values.
bool IsDefinedStatus(ConsentStatus status);

/// One consent type (a single flag) with its status.
struct ConsentState {
    ::Pelmark::Privacy::ConsentType ConsentType = ::Pelmark::Privacy::ConsentType::None;
    ::Pelmark::Privacy::ConsentStatus ConsentStatus = ::Pelmark::Privacy::ConsentStatus::Unknown;
    friend bool operator==(const ConsentState&, const ConsentState&) = default;
};

/// What a consent view answers: the states, or an error text.
class ConsentViewResult {
public:
    explicit ConsentViewResult(std::vector<ConsentState> states) : states_(std::move(states)) {}
    explicit ConsentViewResult(std::string error) : error_(std::move(error)) {}
    /// The error text; empty (no value) on success.
    const std::optional<std::string>& Error() const { return error_; }
    /// The answers; empty when Error is set.
    const std::vector<ConsentState>& ConsentsStates() const { return states_; }

private:
    std::optional<std::string> error_;
    std::vector<ConsentState> states_;
};

/// A consent view: shows a question for the types of its mask and answers.
/// The consent service makes a new view object for every ask.
class IConsentView {
public:
    virtual ~IConsentView() = default;
    /// The types this view can answer.
    virtual ConsentType SupportedConsentTypes() const = 0;
    /// Shows the view with the current states (single types, flag order) and
    /// completes, on the main thread, with the answers or an error.
    virtual Engine::Task<ConsentViewResult> Show(std::vector<ConsentState> states) = 0;
};

}  // namespace Pelmark::Privacy
