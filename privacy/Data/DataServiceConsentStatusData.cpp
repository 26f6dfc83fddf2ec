/*
 * Keeps each consent status as a number in text form, in a property of the data service's default
 * local container. Reads and writes first check the service and the container key, then fetch the
 * property by the type's key. A write changes only the property; SaveConsentStatuses asks the
 * service to save the container. Waiting callers share one completion source, which the
 * container's event or a timeout settles, whichever comes first.
 */
#include "privacy/Data/DataServiceConsentStatusData.h"

#include <stdexcept>

#include "core_services/Initialization/Core.h"
#include "core_services/Initialization/ServiceContracts.h"
#include "core_services/logging/Exceptions.h"
#include "core_services/logging/Log.h"

namespace Pelmark::Privacy::Data {

DataServiceConsentStatusData::DataServiceConsentStatusData() {
    if (!Core::Data())
        Exceptions::Throw(std::runtime_error(
            "DataServiceConsentStatusData requires Data module that is not installed. Either install Data module or "
            "change '$consentStatusDataTypeName' in '$ConsentConfigNode'."));
}

DataServiceConsentStatusData::~DataServiceConsentStatusData() {
    // The service is looked up again because it may be gone by now; if it is still there, its
    // event must drop the handler that points to this object.
    if (auto data = Core::Data()) data->ContainerInitializationSucceeded().RemoveKey(Engine::DelegateKey::Make(this, this));
}

// Failure is logged on each call, then reads answer Unknown and writes do nothing.
bool DataServiceConsentStatusData::IsValid() const {
    auto data = Core::Data();
    if (!data) {
        Log::ErrorFormat("{0} not found. Make sure Data module is installed when using '{1}'.", "IDataService",
                         "DataServiceConsentStatusData");
        return false;
    }
    if (data->DefaultLocalContainerKey().empty()) {
        Log::ErrorFormat("{0} requires '{1}' to be set. Setting/Getting status of consents will not work.",
                         "DataServiceConsentStatusData", "DefaultLocalContainerKey");
        return false;
    }
    return true;
}

Engine::Task<bool> DataServiceConsentStatusData::WaitForInitialization() {
    auto data = Core::Data();
    // Tested before subscribing, since the event for a container that is already initialized may
    // have passed.
    if (!data || data->IsContainerInitialized(data->DefaultLocalContainerKey())) co_return true;
    // Later callers join the existing source, so there is one handler and one timer however many
    // wait.
    if (!dataContainerInitializationCompletionSource) {
        dataContainerInitializationCompletionSource.emplace();
        data->ContainerInitializationSucceeded().Add(Engine::Delegate<void(const std::string&)>::Keyed(
            this, this, [this](const std::string& key) { OnContainerInitialized(key); }));
        // The timer gets its own copy of the source instead of this object, so it can fire after
        // the object is destroyed. If the container was ready first, its false changes nothing.
        auto source = *dataContainerInitializationCompletionSource;
        Engine::Delay(kInitializationTimeoutSeconds, true).ContinueWith([source]() mutable { source.TrySetResult(false); });
    }
    auto task = dataContainerInitializationCompletionSource->GetTask();
    co_return co_await task;
}

void DataServiceConsentStatusData::OnContainerInitialized(const std::string& containerKey) {
    auto data = Core::Data();
    // The event also reports other containers; those must neither end the wait nor remove the
    // handler.
    if (!data || containerKey != data->DefaultLocalContainerKey()) return;
    data->ContainerInitializationSucceeded().RemoveKey(Engine::DelegateKey::Make(this, this));
    if (dataContainerInitializationCompletionSource) dataContainerInitializationCompletionSource->TrySetResult(true);
}

ConsentStatus DataServiceConsentStatusData::GetConsentStatus(ConsentType type) {
    if (!IsValid()) return ConsentStatus::Unknown;
    auto data = Core::Data();
    // The default "0" is the number of Unknown, so a type that was never answered reads as
    // Unknown.
    auto property = data->GetProperty(ConsentStatusDataUtility::GetConsentStatusPrefKey(type), "0",
                                      data->DefaultLocalContainerKey());
    if (!property) return ConsentStatus::Unknown;
    // std::stoi throws on text without a leading number and on numbers too large for int; both
    // read as Unknown, while "1" gives Granted.
    try {
        return static_cast<ConsentStatus>(std::stoi(property->Value()));
    } catch (const std::exception&) {
        return ConsentStatus::Unknown;
    }
}

void DataServiceConsentStatusData::SetConsentStatus(ConsentType type, ConsentStatus status) {
    if (!IsValid()) return;
    auto data = Core::Data();
    auto property = data->GetProperty(ConsentStatusDataUtility::GetConsentStatusPrefKey(type), "0",
                                      data->DefaultLocalContainerKey());
    // Stores the number the read parses back: Denied becomes "2".
    if (property) property->SetValue(std::to_string(static_cast<int>(status)));
}

Engine::Task<bool> DataServiceConsentStatusData::SaveConsentStatuses() {
    auto data = Core::Data();
    if (!data) return Engine::FromResult(false);
    // The data service saves synchronously: once Save returns the container is written.
    data->Save(data->DefaultLocalContainerKey());
    return Engine::FromResult(true);
}

}  // namespace Pelmark::Privacy::Data
