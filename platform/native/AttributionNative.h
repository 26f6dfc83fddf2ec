#pragma once
// The install-attribution SDK. Its callbacks arrive as messages through the
// MessageBus to the receiver object given to InitSdk: onConversionDataSuccess(json),
// onConversionDataFail(text), onAppOpenAttribution(text), onAppOpenAttributionFailure(text).
// Main thread.

#include <map>
#include <string>

namespace Platform {

class IAttribution {
public:
    static constexpr const char* kConversionSuccess = "onConversionDataSuccess";
    static constexpr const char* kConversionFailure = "onConversionDataFail";

    virtual ~IAttribution() = default;
    /// Starts the SDK's callbacks towards the scene object `receiver`.
    virtual void InitSdk(const std::string& devKey, const std::string& appId, const std::string& receiver) = 0;
    virtual void SetCustomerUserId(const std::string& id) = 0;
    virtual void StartSdk() = 0;
    virtual void SetAdditionalData(const std::map<std::string, std::string>& data) = 0;
    virtual void UpdateServerUninstallToken(const std::string& token) = 0;
    virtual void AttributeAndOpenStore(const std::string& appId, const std::string& campaign,
                                       const std::map<std::string, std::string>& parameters) = 0;
    /// The SDK's device id ("" before the SDK started).
    virtual std::string GetAppsFlyerId() = 0;
    /// Starts advert-revenue reporting for a mediation kind ("MoPub", "IronSource").
    virtual void StartAdRevenue(const std::string& mediation) = 0;
};

}  // namespace Platform
