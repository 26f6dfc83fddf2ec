#pragma once
// Where consent statuses live: the contract of a status store (one configured
// store holds every type but the advertising identifier), the contract of the
// advertising-identifier source (the operating system decides that status),
// and the preference key of a type's status.
//
// Threading: main thread only; tasks complete on the main thread.

#include <string>

#include "engine/core/Event.h"
#include "engine/runtime/Routine.h"
#include "privacy/ConsentTypes.h"

namespace Pelmark::Privacy::Data {

class IConsentStatusData {
public:
    virtual ~IConsentStatusData() = default;
    /// Completes with true when the statuses can be read, false when they could
    /// not be made readable in time (statuses then read Unknown).
    virtual Engine::Task<bool> WaitForInitialization() = 0;
    virtual ConsentStatus GetConsentStatus(ConsentType type) = 0;
    virtual void SetConsentStatus(ConsentType type, ConsentStatus status) = 0;
    /// Completes with true once the statuses are durably stored, false otherwise.
    virtual Engine::Task<bool> SaveConsentStatuses() = 0;
};

class IAdvertisingIdentifierStatusData {
public:
    virtual ~IAdvertisingIdentifierStatusData() = default;
    /// Raised with the new status whenever the platform's answer changes it.
    virtual Engine::Event<ConsentStatus>& ConsentStatusChanged() = 0;
    /// Completes with true once the platform answered, false when it could not
    /// answer (or not in time).
    virtual Engine::Task<bool> WaitForInitialization() = 0;
    virtual ConsentStatus GetConsentStatus() = 0;
    virtual void SetConsentStatus(ConsentStatus status) = 0;
};

struct ConsentStatusDataUtility {
    static constexpr const char* ConsentStatusPrefKeyPrefix = "consent_status_";
    /// "consent_status_" followed by the type's text form ("consent_status_Analytics").
    static std::string GetConsentStatusPrefKey(ConsentType type) { return ConsentStatusPrefKeyPrefix + ToString(type); }
};

}  // namespace Pelmark::Privacy::Data
