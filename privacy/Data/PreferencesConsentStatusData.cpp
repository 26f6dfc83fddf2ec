/*
 * Keeps each consent status as an integer in the preference store and holds no state of its own.
 */
#include "privacy/Data/PreferencesConsentStatusData.h"

#include "engine/prefs/PlayerPrefs.h"

namespace Pelmark::Privacy::Data {

Engine::Task<bool> PreferencesConsentStatusData::WaitForInitialization() { return Engine::FromResult(true); }

ConsentStatus PreferencesConsentStatusData::GetConsentStatus(ConsentType type) {
    // Stored numbers are cast straight back, so the values of ConsentStatus must stay stable
    // across releases; 0 has to remain Unknown, the answer for an absent entry.
    return static_cast<ConsentStatus>(
        Engine::PlayerPrefs::GetInt(ConsentStatusDataUtility::GetConsentStatusPrefKey(type), 0));
}

void PreferencesConsentStatusData::SetConsentStatus(ConsentType type, ConsentStatus status) {
    Engine::PlayerPrefs::SetInt(ConsentStatusDataUtility::GetConsentStatusPrefKey(type), static_cast<int>(status));
}

Engine::Task<bool> PreferencesConsentStatusData::SaveConsentStatuses() {
    Engine::PlayerPrefs::Save();
    // Success is judged by what is still pending after the commit.
    return Engine::FromResult(Engine::PlayerPrefs::Current().PendingCount() == 0);
}

}  // namespace Pelmark::Privacy::Data
