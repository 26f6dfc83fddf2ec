/*
 * Starts the attribution SDK and turns its conversion answer into analytics properties and a
 * stored install source. Initialize arms the time-out, then passes on the key, the player id and
 * the push token, either at once or when they arrive through an event. A usable answer, a reported
 * failure and the time-out all end in Handled, which sets HasConversionData and raises
 * ReceivedConversionData.
 */
#include "ads_sdk/Attribution/AppsFlyerProvider.h"

#include <nlohmann/json.hpp>

#include "ads_sdk/Firebase/FirebaseBinding.h"
#include "ads_sdk/Firebase/FirebaseManager.h"
#include "core_services/Initialization/Core.h"
#include "core_services/Initialization/ServiceContracts.h"
#include "engine/core/Debug.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/runtime/Application.h"
#include "engine/scene/GameObject.h"
#include "platform/device/Device.h"

namespace Tollane::Quilbo {
namespace {

::Platform::IAttribution& Attribution() { return ::Platform::Device::Current().attribution(); }

// A string is returned bare, because dump() would put quotes around it. Null becomes empty text,
// and other values keep their JSON form, such as 12 or true.
std::string ValueText(const nlohmann::json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_null()) return {};
    return value.dump();
}

Engine::Routine Timeout(AppsFlyerProvider* provider, std::function<void()> onTimeout) {
    co_await Engine::Wait::SecondsRealtime(AppsFlyerProvider::kConversionTimeoutSeconds);
    // Data that came during the wait has already set the flag, so the time-out then does nothing.
    // Data that comes after it is still processed, and ReceivedConversionData is raised again.
    if (!provider->HasConversionData) onTimeout();
}

// Wrapping the SDK calls one by one lets the later steps of Initialize run when an earlier one
// throws a std::exception.
void Guarded(const char* what, const std::function<void()>& call) {
    try {
        call();
    } catch (const std::exception& e) {
        Engine::Debug::LogError(std::string("[AppsFlyerProvider] ") + what + " failed: " + e.what());
    }
}

}  // namespace

ConversionReporter* ConversionReporter::Instance = nullptr;

void AppsFlyerProvider::StartConversionTimeout() {
    if (timeoutStarted_) return;
    timeoutStarted_ = true;
    StartCoroutine(Timeout(this, [this] { ConversionFailed(); }));
}

void AppsFlyerProvider::Initialize(const std::string& /*appId: not needed on Android*/, const std::string& devKey) {
    StartConversionTimeout();
    Engine::Debug::Log("START APPS FLYER INITIALIZE ");
    Guarded("initSDK", [&] { Attribution().InitSdk(devKey, "", gameObject()->name()); });
    auto setCustomerId = [this](const std::string& id) {
        // An empty id means it is not known yet and leaves the flag clear, so a later arrival can
        // still set it. The first non-empty id wins.
        if (customerIdSet_ || id.empty()) return;
        customerIdSet_ = true;
        Guarded("setCustomerUserId", [&] { Attribution().SetCustomerUserId(id); });
    };
    // Tried before StartSdk, so an id that is already known is set by the time the SDK starts.
    setCustomerId(FirebaseBinding::GetAppInstanceId());
    // The id may arrive only now (it is asked for once the analytics consent is known).
    if (!customerIdSet_)
        FirebaseManager::AppInstanceIdArrived.Add(Engine::Delegate<void(const std::string&)>::Keyed(
            this, &FirebaseManager::AppInstanceIdArrived, [setCustomerId](const std::string& id) { setCustomerId(id); }));
    Guarded("startSDK", [] { Attribution().StartSdk(); });

    if (auto push = Pelmark::Core::GetService<Pelmark::Native::IFirebaseMessagingService>()) {
        std::string token = push->PushToken();
        if (!token.empty()) {
            Guarded("updateServerUninstallToken", [&] { Attribution().UpdateServerUninstallToken(token); });
        } else {
            // Kept as an identity to compare in OnDestroy; it is not dereferenced and does not
            // keep the service alive.
            pushService_ = push.get();
            push->TokenReceived().Add(Engine::Delegate<void(const std::string&)>::Keyed(
                this, pushService_, [](const std::string& received) {
                    Guarded("updateServerUninstallToken", [&] { Attribution().UpdateServerUninstallToken(received); });
                }));
        }
    }
    Engine::Debug::Log("END APPS FLYER INITIALIZE ");
}

void AppsFlyerProvider::AttributeAndOpenStore(const std::string& appId, const std::string& campaign,
                                              const std::map<std::string, std::string>& parameters) {
    Guarded("attributeAndOpenStore", [&] { Attribution().AttributeAndOpenStore(appId, campaign, parameters); });
}

void AppsFlyerProvider::onConversionDataSuccess(const std::string& text) {
    // With exceptions turned off, bad text comes back as a discarded value, which the next check
    // catches along with arrays and plain values.
    nlohmann::json data = nlohmann::json::parse(text, nullptr, false);
    if (data.is_discarded() || !data.is_object()) {
        // Unreadable conversion data says nothing about the install: the same as no data.
        Engine::Debug::LogWarning("[AppsFlyerProvider] the conversion data is not a JSON object");
        return ConversionFailed();
    }
    if (data.contains("af_status")) {
        std::string source = "organic";
        // "Non-organic" with media_source "abc" stores "abc". Any other status, or a missing
        // media_source, stores "organic". Without af_status neither the property nor the stored
        // source is touched.
        if (ValueText(data["af_status"]) == "Non-organic" && data.contains("media_source"))
            source = ValueText(data["media_source"]);
        FirebaseBinding::SetProperty("ad_network", source);
        Engine::PlayerPrefs::SetString(kAdSourceKey, source);
    }
    if (data.contains("campaign")) FirebaseBinding::SetProperty("campaign", ValueText(data["campaign"]));
    Handled();
}

void AppsFlyerProvider::onConversionDataFail(const std::string&) { ConversionFailed(); }

// Sets just the analytics property; the install source in PlayerPrefs keeps its earlier value.
void AppsFlyerProvider::ConversionFailed() {
    FirebaseBinding::SetProperty("ad_network", "unknown");
    Handled();
}

void AppsFlyerProvider::Handled() {
    // Set before the event, so a subscriber that checks the flag sees true.
    HasConversionData = true;
    ReceivedConversionData.Invoke();
}

void AppsFlyerProvider::onAppOpenAttribution(const std::string& text) {
    if (Engine::Application::isDebugBuild()) Engine::Debug::Log("onAppOpenAttribution: " + text);
}
void AppsFlyerProvider::onAppOpenAttributionFailure(const std::string& text) {
    Engine::Debug::Log("onAppOpenAttributionFailure: " + text);
}
void AppsFlyerProvider::onInviteLinkGenerated(const std::string& text) {
    Engine::Debug::Log("onInviteLinkGenerated: " + text);
}
void AppsFlyerProvider::onInviteLinkGeneratedFailure(const std::string& text) {
    Engine::Debug::Log("onInviteLinkGeneratedFailure: " + text);
}
void AppsFlyerProvider::onOpenStoreLinkGenerated(const std::string& text) {
    Engine::Debug::Log("onOpenStoreLinkGenerated: " + text);
}

void AppsFlyerProvider::OnDestroy() {
    // The event is static and can outlive this object, and its delegate holds a pointer to it, so
    // it has to be removed here.
    FirebaseManager::AppInstanceIdArrived.RemoveTarget(this);
    if (pushService_)
        if (auto push = Pelmark::Core::GetService<Pelmark::Native::IFirebaseMessagingService>())
            if (push.get() == pushService_) push->TokenReceived().RemoveTarget(this);
}

}  // namespace Tollane::Quilbo
