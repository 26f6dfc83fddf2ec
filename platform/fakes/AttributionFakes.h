#pragma once
// Recording fakes of the attribution and social SDKs. See FakeNative.h for scripts.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/fakes/FakeNative.h"
#include "platform/native/AttributionNative.h"
#include "platform/native/SocialNative.h"

namespace Platform {

/// Attribution: StartSdk's script decides the conversion message to the
/// receiver given to InitSdk (Succeed: onConversionDataSuccess with
/// `conversionData`; Fail: onConversionDataFail; Late: after the caller's
/// time-out; Never: silence). Without conversion data nothing is sent.
class FakeAttribution final : public FakeNative, public IAttribution {
public:
    explicit FakeAttribution(FakeContext context);

    void InitSdk(const std::string& devKey, const std::string& appId, const std::string& receiver) override;
    void SetCustomerUserId(const std::string& id) override;
    void StartSdk() override;
    void SetAdditionalData(const std::map<std::string, std::string>& data) override;
    void UpdateServerUninstallToken(const std::string& token) override;
    void AttributeAndOpenStore(const std::string& appId, const std::string& campaign,
                               const std::map<std::string, std::string>& parameters) override;
    std::string GetAppsFlyerId() override;
    void StartAdRevenue(const std::string& mediation) override;

    /// Sends conversion data (or its failure) to the receiver for the next frame.
    void DeliverConversion(const std::string& json);
    void DeliverFailure(const std::string& error);

    std::optional<nlohmann::json> conversionData = nlohmann::json{{"af_status", "Organic"}};
    std::string appsFlyerId = "1700000000000-0000000000000000000";
    std::string receiver;  ///< from InitSdk
    std::string customerUserId;
    std::map<std::string, std::string> additionalData;
    std::vector<std::string> uninstallTokens;
    bool started = false;
};

/// The social SDK: Init's script decides the completion callback (Succeed:
/// initialised, then the callback; Fail: the callback with the SDK still not
/// initialised; Never: no callback).
class FakeSocialSdk final : public FakeNative, public ISocialSdk {
public:
    explicit FakeSocialSdk(FakeContext context);

    void Init(const std::string& appId, const std::string& webLocale, std::function<void()> onInitComplete) override;
    bool IsInitialized() override;
    void SetDataProcessingOptions(const std::vector<std::string>& options) override;
    void SetAdvertiserTrackingEnabled(bool enabled) override;

    bool initialized = false;
    std::optional<std::vector<std::string>> dataProcessingOptions;
    std::optional<bool> advertiserTracking;
};

class FakeAudienceNetworkSettings final : public FakeNative, public IAudienceNetworkSettings {
public:
    explicit FakeAudienceNetworkSettings(FakeContext context);
    void SetDataProcessingOptions(const std::vector<std::string>& options, int country, int state) override;

    std::optional<std::vector<std::string>> dataProcessingOptions;
};

}  // namespace Platform
