#pragma once
// The SDK's child "AppsFlyerProvider": install attribution. It starts the
// attribution SDK with the developer key, identifies the player by the
// analytics app-instance id, waits at most 10 s of real time for the
// conversion data, and turns it into the analytics user properties
// "ad_network" and "campaign" and the stored install source
// ("QBSDK_ad_source"). The SDK's callbacks arrive as messages
// (onConversionDataSuccess(json), onConversionDataFail(text), ...).
//
// The time-out starts before any call into the SDK, so that a failing start
// still releases whoever waits for the conversion data.
//
// Threading: main thread only.

#include <map>
#include <string>

#include "engine/core/Event.h"
#include "engine/runtime/MonoBehaviour.h"

namespace Tollane::Quilbo {

class AppsFlyerProvider final : public Engine::MonoBehaviour {
public:
    static constexpr double kConversionTimeoutSeconds = 10.0;
    static constexpr const char* kAdSourceKey = "QBSDK_ad_source";

    bool hasGdprConsent = false;
    Engine::Event<> ReceivedConversionData;
    bool HasConversionData = false;

    /// Starts the 10 s wait for the conversion data (once).
    void StartConversionTimeout();
    /// Starts the SDK (the time-out first).
    void Initialize(const std::string& appId, const std::string& devKey);
    void SetConsent(bool consent) { hasGdprConsent = consent; }
    void ChangeConsent(bool consent) { hasGdprConsent = consent; }
    void AttributeAndOpenStore(const std::string& appId, const std::string& campaign,
                               const std::map<std::string, std::string>& parameters);

    // ---- messages from the SDK ----
    void onConversionDataSuccess(const std::string& text);
    void onConversionDataFail(const std::string& text);
    void onAppOpenAttribution(const std::string& text);
    void onAppOpenAttributionFailure(const std::string& text);
    void onInviteLinkGenerated(const std::string& text);
    void onInviteLinkGeneratedFailure(const std::string& text);
    void onOpenStoreLinkGenerated(const std::string& text);

    void OnDestroy() override;

private:
    void ConversionFailed();
    void Handled();

    bool timeoutStarted_ = false;
    bool customerIdSet_ = false;
    void* pushService_ = nullptr;  ///< identity of the push service subscribed to (for removal)
};

/// The conversion-value reporters: disabled in this build, they send nothing.
class ConversionReporter {
public:
    ConversionReporter() { Instance = this; }
    virtual ~ConversionReporter() {
        if (Instance == this) Instance = nullptr;
    }
    static ConversionReporter* Instance;
    bool enabled = false;
    Engine::Event<int> ConversionValueUpdate;
    std::string firstStartDate;
    /// Returns at once while disabled (always, in this build).
    virtual void Report(const std::string&) {
        if (!enabled) return;
    }
    /// The lifetime advert revenue (USD); returns at once while disabled.
    virtual void UpdateConversionValue(float) {
        if (!enabled) return;
    }
};

class MidCoreConversionReporter final : public ConversionReporter {};

}  // namespace Tollane::Quilbo
