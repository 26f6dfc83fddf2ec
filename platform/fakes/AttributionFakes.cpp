/*
 * Stores what the caller passes in public fields and turns the scripts of StartSdk and Init into
 * delayed answers. InitSdk has to run before StartSdk, because it supplies the receiver of the
 * conversion messages; while that is empty, StartSdk and both Deliver methods send nothing. The
 * remaining methods heed a script only when it throws, which happens in Begin before any field
 * changes.
 */
#include "platform/fakes/AttributionFakes.h"

namespace Platform {

FakeAttribution::FakeAttribution(FakeContext context) : FakeNative(context, "Attribution") {}

void FakeAttribution::InitSdk(const std::string& devKey, const std::string& appId, const std::string& receiverName) {
    Begin("InitSdk", {devKey, appId, receiverName});
    receiver = receiverName;
}

void FakeAttribution::SetCustomerUserId(const std::string& id) {
    Begin("SetCustomerUserId", {id});
    customerUserId = id;
}

void FakeAttribution::StartSdk() {
    Script script = Begin("StartSdk", nlohmann::json::array());
    // Set during the call whatever the script answers, so GetAppsFlyerId returns the id straight
    // after StartSdk, even under Fail or Never.
    started = true;
    if (!conversionData || receiver.empty()) return;
    std::string to = receiver;
    std::string error = script.error;
    RespondWithMessage(script, to, [this, error](bool success) {
        // The data is read when the message is made, not when StartSdk was called, so a change in
        // between is what gets sent; "{}" covers data that was reset meanwhile.
        if (success) return Message{kConversionSuccess, conversionData ? conversionData->dump() : "{}"};
        return Message{kConversionFailure, error};
    });
}

void FakeAttribution::SetAdditionalData(const std::map<std::string, std::string>& data) {
    Begin("SetAdditionalData", {nlohmann::json(data)});
    // Merges into earlier data: {a:1, b:2} followed by {b:3} leaves {a:1, b:3}.
    for (const auto& [k, v] : data) additionalData[k] = v;
}

void FakeAttribution::UpdateServerUninstallToken(const std::string& token) {
    Begin("UpdateServerUninstallToken", {token});
    uninstallTokens.push_back(token);
}

void FakeAttribution::AttributeAndOpenStore(const std::string& appId, const std::string& campaign,
                                            const std::map<std::string, std::string>& parameters) {
    Begin("AttributeAndOpenStore", {appId, campaign, nlohmann::json(parameters)});
}

std::string FakeAttribution::GetAppsFlyerId() {
    Begin("GetAppsFlyerId", nlohmann::json::array());
    return started ? appsFlyerId : std::string();
}

void FakeAttribution::StartAdRevenue(const std::string& mediation) { Begin("StartAdRevenue", {mediation}); }

void FakeAttribution::DeliverConversion(const std::string& json) {
    // Goes round Begin, so no script applies and CallCount does not change; the text is passed on
    // without being parsed.
    if (!receiver.empty()) SendMessage(receiver, kConversionSuccess, json);
}

void FakeAttribution::DeliverFailure(const std::string& error) {
    if (!receiver.empty()) SendMessage(receiver, kConversionFailure, error);
}

FakeSocialSdk::FakeSocialSdk(FakeContext context) : FakeNative(context, "SocialSdk") {}

void FakeSocialSdk::Init(const std::string& appId, const std::string& webLocale, std::function<void()> onInitComplete) {
    Script script = Begin("Init", {appId, webLocale});
    Respond(script, [this, onInitComplete](bool success) {
        // The flag is set before the callback, so a callback that asks IsInitialized already sees
        // true. After a failure the callback still runs, and the flag is how the caller tells the
        // two apart.
        if (success) initialized = true;
        if (onInitComplete) onInitComplete();
    });
}

bool FakeSocialSdk::IsInitialized() {
    Begin("IsInitialized", nlohmann::json::array());
    return initialized;
}

void FakeSocialSdk::SetDataProcessingOptions(const std::vector<std::string>& options) {
    Begin("SetDataProcessingOptions", {nlohmann::json(options)});
    dataProcessingOptions = options;
}

void FakeSocialSdk::SetAdvertiserTrackingEnabled(bool enabled) {
    Begin("SetAdvertiserTrackingEnabled", {enabled});
    advertiserTracking = enabled;
}

FakeAudienceNetworkSettings::FakeAudienceNetworkSettings(FakeContext context)
    : FakeNative(context, "AudienceNetworkSettings") {}

void FakeAudienceNetworkSettings::SetDataProcessingOptions(const std::vector<std::string>& options, int country,
                                                           int state) {
    Begin("SetDataProcessingOptions", {nlohmann::json(options), country, state});
    // Country and state reach only the journal. An empty list still fills the optional, which
    // keeps it distinct from no call.
    dataProcessingOptions = options;
}

}  // namespace Platform
