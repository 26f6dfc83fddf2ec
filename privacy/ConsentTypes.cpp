/*
 * Gives consent types and statuses their text form and tells defined values from others. The
 * checks and texts for types rest on one switch of names, so a value is a single type exactly when
 * it has a name there. Preference keys end in this text, so renaming a type would orphan its
 * stored status.
 */
#include "privacy/ConsentTypes.h"

namespace Pelmark::Privacy {

namespace {
const char* SingleName(ConsentType type) {
    switch (type) {
        case ConsentType::PrivacyPolicy: return "PrivacyPolicy";
        case ConsentType::Analytics: return "Analytics";
        case ConsentType::Profiling: return "Profiling";
        case ConsentType::AdvertisingIdentifier: return "AdvertisingIdentifier";
        case ConsentType::Over16YearsOld: return "Over16YearsOld";
        default: return nullptr;
    }
}
}  // namespace

bool IsSingleConsentType(ConsentType type) { return SingleName(type) != nullptr; }

std::string ToString(ConsentType type) {
    if (type == ConsentType::None) return "None";
    if (type == ConsentType::All) return "All";
    if (const char* name = SingleName(type)) return name;
    // One bit outside All turns the whole value into a number: 33 (32 + 1) gives "33", without
    // "PrivacyPolicy".
    if ((type & ~ConsentType::All) != ConsentType::None) return std::to_string(static_cast<std::int32_t>(type));
    std::string text;
    // For 10 the loop finds 2, then 8: "Analytics, AdvertisingIdentifier".
    for (ConsentType flag : kSingleConsentTypes)
        if (Contains(type, flag)) text += (text.empty() ? "" : ", ") + std::string(SingleName(flag));
    return text;
}

bool IsDefinedStatus(ConsentStatus status) {
    return status == ConsentStatus::Unknown || status == ConsentStatus::Granted || status == ConsentStatus::Denied;
}

std::string ToString(ConsentStatus status) {
    switch (status) {
        case ConsentStatus::Unknown: return "Unknown";
        case ConsentStatus::Granted: return "Granted";
        case ConsentStatus::Denied: return "Denied";
    }
    return std::to_string(static_cast<std::int32_t>(status));
}

}  // namespace Pelmark::Privacy
