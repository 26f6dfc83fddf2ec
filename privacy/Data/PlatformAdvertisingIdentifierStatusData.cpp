/*
 * Asks the platform whether ad tracking is enabled and turns the answer into a cached preference
 * entry and a change event. Request opens a completion source and numbers the request; OnAnswer
 * accepts one answer for that number, updates the cache and completes the source, which
 * WaitForInitialization awaits. A platform that refuses or throws is settled as Denied inside
 * Request itself, while a time-out only ends the wait.
 */
#include "privacy/Data/PlatformAdvertisingIdentifierStatusData.h"

#include "core_services/logging/Log.h"
#include "engine/prefs/PlayerPrefs.h"
#include "platform/device/Device.h"

namespace Pelmark::Privacy {

namespace {
std::string Key() { return Data::ConsentStatusDataUtility::GetConsentStatusPrefKey(ConsentType::AdvertisingIdentifier); }
}  // namespace

PlatformAdvertisingIdentifierStatusData::PlatformAdvertisingIdentifierStatusData() { Request(); }

bool PlatformAdvertisingIdentifierStatusData::HasCachedStatus() { return Engine::PlayerPrefs::HasKey(Key()); }

ConsentStatus PlatformAdvertisingIdentifierStatusData::CachedStatus() {
    return static_cast<ConsentStatus>(Engine::PlayerPrefs::GetInt(Key(), 0));
}

void PlatformAdvertisingIdentifierStatusData::Cache(ConsentStatus status) {
    Engine::PlayerPrefs::SetInt(Key(), static_cast<int>(status));
}

void PlatformAdvertisingIdentifierStatusData::Request() {
    // A timed-out source counts as completed, so a new request may start then; its higher number
    // makes OnAnswer ignore an answer to the older one.
    if (askingForAdvertisingIdentifier && !askingForAdvertisingIdentifier->IsCompleted()) return;
    askingForAdvertisingIdentifier.emplace();
    receivedCallback = false;
    // The time-out below holds this handle and not the member, which a later request replaces.
    Engine::TaskCompletionSource<bool> asking = *askingForAdvertisingIdentifier;
    int request = ++request_;
    std::weak_ptr<int> alive = alive_;

    bool supported = false;
    try {
        supported = ::Platform::Device::Current().advertisingId().Request(
            [this, alive, request](const std::string&, bool trackingEnabled, const std::string&) {
                if (alive.expired()) return;
                (void)OnAnswer(request, trackingEnabled);
            });
    } catch (const std::exception& error) {
        Log::WarningFormat("{0} the advertising identifier request failed: {1}", "PlatformAdvertisingIdentifierStatusData",
                           error.what());
    }
    if (!supported) {
        // The event is raised for a real change only: a cached Granted turns into Denied and is
        // announced, a cached Denied stays silent.
        if (!HasCachedStatus() || CachedStatus() != ConsentStatus::Denied) {
            Cache(ConsentStatus::Denied);
            consentStatusChanged_.Invoke(ConsentStatus::Denied);
        }
        asking.TrySetResult(false);
        return;
    }
    Engine::Delay(kAnswerTimeoutSeconds, true).ContinueWith([asking]() mutable { asking.TrySetResult(false); });
}

Engine::Task<void> PlatformAdvertisingIdentifierStatusData::OnAnswer(int request, bool trackingEnabled) {
    // Only the first answer of the current request counts.
    if (request != request_ || receivedCallback) co_return;
    receivedCallback = true;
    std::weak_ptr<int> alive = alive_;
    auto asking = askingForAdvertisingIdentifier;
    ConsentStatus status = trackingEnabled ? ConsentStatus::Granted : ConsentStatus::Denied;
    if (!HasCachedStatus() || CachedStatus() != status) {
        Cache(status);
        // The cache is written before this pause, so reads during it already see the new status.
        // The object may be gone afterwards, hence the check before the event is touched.
        co_await Engine::Delay(0.001, true);
        if (alive.expired()) co_return;
        consentStatusChanged_.Invoke(status);
    }
    if (asking) asking->TrySetResult(true);
}

Engine::Task<bool> PlatformAdvertisingIdentifierStatusData::WaitForInitialization() {
    if (askingForAdvertisingIdentifier) {
        Engine::Task<bool> running = askingForAdvertisingIdentifier->GetTask();
        (void)co_await running;
    }
    // The awaited result is dropped on purpose of the cache: after a time-out this is still true
    // if an earlier run stored a status.
    co_return HasCachedStatus();
}

ConsentStatus PlatformAdvertisingIdentifierStatusData::GetConsentStatus() {
    if (HasCachedStatus()) return CachedStatus();
    Request();
    return ConsentStatus::Unknown;
}

void PlatformAdvertisingIdentifierStatusData::SetConsentStatus(ConsentStatus /*status*/) {
    Log::Warning("You can't set advertising identifier consent status. This action will have no effect!");
}

}  // namespace Pelmark::Privacy
