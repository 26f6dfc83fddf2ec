#pragma once
// The consent service's contract, as the framework finds it
// (Core::GetService<Pelmark::Privacy::IConsentService>()).
//
//   auto consent = Pelmark::Core::GetService<Pelmark::Privacy::IConsentService>();
//   consent->ConsentStatusChanged().Add([](ConsentType type, ConsentStatus status) { ... });
//   if (consent->GetConsentStatus(ConsentType::PrivacyPolicy) == ConsentStatus::Unknown)
//       ConsentViewResult result = co_await consent->AskForConsentAsync(ConsentType::PrivacyPolicy);
//
// Threading: main thread only; tasks complete on the main thread.

#include "core_services/Initialization/CoreService.h"
#include "engine/core/Event.h"
#include "engine/runtime/Routine.h"
#include "privacy/ConsentTypes.h"

namespace Pelmark::Privacy {

class IConsentService : public virtual ICoreService {
public:
    /// Raised with (type, new status) for every status an answer changed, and when
    /// the operating system changes the advertising-identifier status.
    virtual Engine::Event<ConsentType, ConsentStatus>& ConsentStatusChanged() = 0;
    /// The status of one single type; a combined mask answers Unknown (with a warning).
    virtual ConsentStatus GetConsentStatus(ConsentType type) = 0;
    /// Sets the status of every single type in `mask`; saves nothing, raises nothing.
    virtual void SetConsentStatus(ConsentType mask, ConsentStatus status) = 0;
    /// Asks for the types of `mask` through their views (in priority order),
    /// applies and saves the answers that change a status, and completes with the
    /// answers or an error (nothing applied then).
    virtual Engine::Task<ConsentViewResult> AskForConsentAsync(ConsentType mask) = 0;
    /// Shows the management view with every type and applies its answers.
    virtual Engine::Task<ConsentViewResult> OpenConsentManagementAsync() = 0;
};

}  // namespace Pelmark::Privacy
