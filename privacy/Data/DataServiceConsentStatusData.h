#pragma once
// The status store over the framework's data service (its default local
// container), one property per consent type under "consent_status_<Type>".
// No data service exists in this system: the store then reports, through the
// soft-failure policy, that the data module is not installed, and every read
// and write logs why it does nothing (reads answer Unknown).
//
// Threading: main thread only.

#include <optional>

#include "privacy/Data/ConsentStatusData.h"

namespace Pelmark::Privacy::Data {

class DataServiceConsentStatusData final : public IConsentStatusData {
public:
    /// Without a data service: the soft failure "... requires Data module that is not installed ...".
    DataServiceConsentStatusData();
    ~DataServiceConsentStatusData() override;
    DataServiceConsentStatusData(const DataServiceConsentStatusData&) = delete;
    DataServiceConsentStatusData& operator=(const DataServiceConsentStatusData&) = delete;

    /// Waits (at most kInitializationTimeoutSeconds of real time) for the default
    /// local container to be initialised.
    Engine::Task<bool> WaitForInitialization() override;
    ConsentStatus GetConsentStatus(ConsentType type) override;
    void SetConsentStatus(ConsentType type, ConsentStatus status) override;
    /// Asks the data service to save the default local container.
    Engine::Task<bool> SaveConsentStatuses() override;

    static constexpr double kInitializationTimeoutSeconds = 10;  ///< real seconds, > 0

private:
    bool IsValid() const;
    void OnContainerInitialized(const std::string& containerKey);
    std::optional<Engine::TaskCompletionSource<bool>> dataContainerInitializationCompletionSource;
};

}  // namespace Pelmark::Privacy::Data
