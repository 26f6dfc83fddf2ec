#pragma once
// ConsentStatusController: routes every status read and write to the place that
// holds it: the advertising identifier to the platform source (the first
// registered type implementing IAdvertisingIdentifierStatusData), every other
// type to the status store named in the configuration. Only registered types
// implementing IConsentStatusData are created as the store.
//
// Threading: main thread only. Lifetime: made by the consent service at each
// initialisation; it owns the store and the source.

#include <memory>
#include <string>

#include "privacy/Data/ConsentStatusData.h"

namespace Pelmark::Privacy::Data {

class ConsentStatusController final : public IConsentStatusData {
public:
    /// Creates the store of type `storeTypeName` and the advertising-identifier
    /// source; a missing one is logged and its types stay Unknown.
    explicit ConsentStatusController(const std::string& storeTypeName);
    ~ConsentStatusController() override;
    ConsentStatusController(const ConsentStatusController&) = delete;
    ConsentStatusController& operator=(const ConsentStatusController&) = delete;

    /// The source's wait, then the store's; true when both are ready.
    Engine::Task<bool> WaitForInitialization() override;
    ConsentStatus GetConsentStatus(ConsentType type) override;
    void SetConsentStatus(ConsentType type, ConsentStatus status) override;
    /// The store's save; false at once without a store (nothing can be kept).
    Engine::Task<bool> SaveConsentStatuses() override;

    /// Raised with AdvertisingIdentifier and the new status when the source reports a change.
    Engine::Event<ConsentType, ConsentStatus> ConsentStatusChanged;

    bool HasStore() const { return consentStatusData != nullptr; }
    bool HasAdvertisingIdentifierSource() const { return advertisingIdentifierStatusData != nullptr; }

private:
    std::shared_ptr<IConsentStatusData> consentStatusData;
    std::shared_ptr<IAdvertisingIdentifierStatusData> advertisingIdentifierStatusData;
};

}  // namespace Pelmark::Privacy::Data
