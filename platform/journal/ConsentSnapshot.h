#pragma once
// The consent statuses at the moment of a native call, as the journal records
// them: consent type names with status names, in a fixed order.
//
// The consent service installs its own provider (Journal::SetConsentProvider);
// until then the default provider answers "Unknown" for the five types.

#include <string>
#include <utility>
#include <vector>

namespace Platform {

struct ConsentSnapshot {
    /// (consent type name, status name), e.g. ("PrivacyPolicy", "Granted").
    std::vector<std::pair<std::string, std::string>> statuses;

    /// The status of `type` ("" when the snapshot has no such type).
    std::string StatusOf(const std::string& type) const;
};

class IConsentSnapshotProvider {
public:
    virtual ~IConsentSnapshotProvider() = default;
    /// Called on the thread that makes the native call (the main thread for
    /// every native class but the HTTP client); must not call native classes.
    virtual ConsentSnapshot Snapshot() const = 0;
};

/// The five consent types, in journal order, each "Unknown".
class DefaultConsentSnapshotProvider final : public IConsentSnapshotProvider {
public:
    static const std::vector<std::string>& TypeNames();
    ConsentSnapshot Snapshot() const override;
};

}  // namespace Platform
