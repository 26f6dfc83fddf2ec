#pragma once
// The status store over the engine's preference store: one integer entry per
// consent type under "consent_status_<Type>" holding the status number (absent
// reads Unknown). A save commits the preference store before it answers, so an
// answer that was reported saved survives the process being killed.
//
// Threading: main thread only.

#include "privacy/Data/ConsentStatusData.h"

namespace Pelmark::Privacy::Data {

class PreferencesConsentStatusData final : public IConsentStatusData {
public:
    /// Completed at once: the preference store is always readable.
    Engine::Task<bool> WaitForInitialization() override;
    ConsentStatus GetConsentStatus(ConsentType type) override;
    void SetConsentStatus(ConsentType type, ConsentStatus status) override;
    /// Commits the preference store now; true when nothing is left uncommitted.
    Engine::Task<bool> SaveConsentStatuses() override;
};

}  // namespace Pelmark::Privacy::Data
