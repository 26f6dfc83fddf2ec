#pragma once
// AdvertisingIdentifierConsentView: the consent view of the advertising
// identifier. It shows nothing and answers the states it was given: the status
// itself is the operating system's (PlatformAdvertisingIdentifierStatusData).
//
// Threading: main thread.

#include "privacy/ConsentTypes.h"

namespace Pelmark::Privacy {

class AdvertisingIdentifierConsentView final : public IConsentView {
public:
    ConsentType SupportedConsentTypes() const override { return ConsentType::AdvertisingIdentifier; }
    Engine::Task<ConsentViewResult> Show(std::vector<ConsentState> states) override {
        return Engine::FromResult(ConsentViewResult(std::move(states)));
    }
};

}  // namespace Pelmark::Privacy
