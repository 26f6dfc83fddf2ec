#pragma once
// The social SDK and its audience-network settings. Main thread.

#include <functional>
#include <string>
#include <vector>

namespace Platform {

/// The social SDK (initialisation, data-processing options, advertiser tracking).
class ISocialSdk {
public:
    virtual ~ISocialSdk() = default;
    /// Starts the SDK; `onInitComplete` runs on the main thread in a later frame
    /// (a misbehaving SDK may never call it).
    virtual void Init(const std::string& appId, const std::string& webLocale, std::function<void()> onInitComplete) = 0;
    virtual bool IsInitialized() = 0;
    virtual void SetDataProcessingOptions(const std::vector<std::string>& options) = 0;
    virtual void SetAdvertiserTrackingEnabled(bool enabled) = 0;
};

/// The audience network's advert settings.
class IAudienceNetworkSettings {
public:
    virtual ~IAudienceNetworkSettings() = default;
    virtual void SetDataProcessingOptions(const std::vector<std::string>& options, int country, int state) = 0;
};

}  // namespace Platform
