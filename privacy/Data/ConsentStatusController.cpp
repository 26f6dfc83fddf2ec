/*
 * Puts two holders of consent statuses behind one interface. The constructor creates both through
 * reflection, and either may be missing, so later calls test the pointer and fall back: reads give
 * Unknown, writes are dropped, a wait counts the missing part as ready. Changes reported by the
 * advertising-identifier source are passed on through the controller's own event until the
 * destructor detaches it.
 */
#include "privacy/Data/ConsentStatusController.h"

#include "core_services/logging/Log.h"
#include "core_services/utility/ReflectionUtility.h"

namespace Pelmark::Privacy::Data {

namespace {

using Utility::ReflectionUtility;

/// A new instance of the registered, creatable type `name` when it implements
/// T (former names included); otherwise null, without creating anything.
template <typename T>
std::shared_ptr<T> CreateImplementation(const std::string& name) {
    const Engine::TypeInfo* contract = Engine::TypeRegistry::Get<T>();
    const Engine::TypeInfo* type = name.empty() ? nullptr : ReflectionUtility::GetTypeIncludingFormerNames(name);
    // An unregistered contract is refused too, since there is then nothing to test the type
    // against.
    if (!type || !contract || type->isAbstract || !type->IsAssignableTo(contract)) return nullptr;
    return ReflectionUtility::CreateInstanceAs<T>(type);
}

}  // namespace

ConsentStatusController::ConsentStatusController(const std::string& storeTypeName) {
    consentStatusData = CreateImplementation<IConsentStatusData>(storeTypeName);
    if (!consentStatusData)
        Log::ErrorFormat("{0} could not create instance of '{1}'. Consent statuses won't be saved. Check '{2}'",
                         "ConsentStatusController", storeTypeName, "ConsentConfigNode");

    const Engine::TypeInfo* contract = Engine::TypeRegistry::Get<IAdvertisingIdentifierStatusData>();
    const Engine::TypeInfo* sourceType = nullptr;
    // The first type with a factory wins, so with several candidates the order of the registry
    // decides.
    if (contract)
        for (const Engine::TypeInfo* type : ReflectionUtility::GetInheritingTypes(contract))
            if (type->create) {
                sourceType = type;
                break;
            }
    if (!sourceType) {
        Log::WarningFormat(
            "{0} could not find implementation of '{1}' for current platform. Status of AdvertisingIdentifier consent "
            "will stay Unknown.",
            "ConsentStatusController", "IAdvertisingIdentifierStatusData");
        // Only the advertising identifier is affected here: the store created above keeps serving
        // the other types.
        return;
    }
    advertisingIdentifierStatusData = ReflectionUtility::CreateInstanceAs<IAdvertisingIdentifierStatusData>(sourceType);
    // The handler holds a raw pointer to this controller, so it is added under a key that the
    // destructor can rebuild to remove it.
    if (advertisingIdentifierStatusData)
        advertisingIdentifierStatusData->ConsentStatusChanged().Add(Engine::Delegate<void(ConsentStatus)>::Keyed(
            this, this, [this](ConsentStatus status) { ConsentStatusChanged.Invoke(ConsentType::AdvertisingIdentifier, status); }));
}

ConsentStatusController::~ConsentStatusController() {
    // The source is shared and may outlive the controller; a handler left behind would then call
    // into a destroyed object.
    if (advertisingIdentifierStatusData)
        advertisingIdentifierStatusData->ConsentStatusChanged().RemoveKey(Engine::DelegateKey::Make(this, this));
}

Engine::Task<bool> ConsentStatusController::WaitForInitialization() {
    // The waits start now and hold nothing of the controller, which may go away meanwhile.
    Engine::Task<bool> source =
        advertisingIdentifierStatusData ? advertisingIdentifierStatusData->WaitForInitialization() : Engine::FromResult(true);
    Engine::Task<bool> store = consentStatusData ? consentStatusData->WaitForInitialization() : Engine::FromResult(true);
    // Both tasks exist before the first suspension, so the waits overlap: 3 and 5 seconds take
    // about 5, not 8. The store is awaited even when the source answers false, and no member is
    // read from here on.
    bool sourceReady = co_await source;
    bool storeReady = co_await store;
    co_return sourceReady && storeReady;
}

ConsentStatus ConsentStatusController::GetConsentStatus(ConsentType type) {
    // The test is for equality, so callers pass a single flag: a mask of 10 (2 + 8) would go whole
    // to the store.
    if (type == ConsentType::AdvertisingIdentifier)
        return advertisingIdentifierStatusData ? advertisingIdentifierStatusData->GetConsentStatus() : ConsentStatus::Unknown;
    return consentStatusData ? consentStatusData->GetConsentStatus(type) : ConsentStatus::Unknown;
}

void ConsentStatusController::SetConsentStatus(ConsentType type, ConsentStatus status) {
    if (type == ConsentType::AdvertisingIdentifier) {
        if (advertisingIdentifierStatusData) advertisingIdentifierStatusData->SetConsentStatus(status);
        return;
    }
    if (consentStatusData) consentStatusData->SetConsentStatus(type, status);
}

// Covers the store alone; the advertising identifier has no save step in its contract.
Engine::Task<bool> ConsentStatusController::SaveConsentStatuses() {
    if (!consentStatusData) return Engine::FromResult(false);
    return consentStatusData->SaveConsentStatuses();
}

}  // namespace Pelmark::Privacy::Data
