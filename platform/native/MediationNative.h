#pragma once
// The advert SDKs behind the mediation provider: the MoPub shape, the
// IronSource shape and the Huawei ads plug-in.
//
// Threading: main thread. Every outcome is raised on the SDK's events in a
// later frame, never inside the call that caused it.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Event.h"

namespace Platform {

/// One impression as the SDK reports it.
struct ImpressionData {
    std::string json;  ///< the SDK's raw record (a JSON object)
    std::optional<double> publisherRevenue;  ///< USD; none when the network did not tell
};

// ---- MoPub shape -------------------------------------------------------------

struct MediatedNetworkConfig {
    std::string adapterClass;                    ///< the network adapter's configuration class
    std::map<std::string, std::string> settings;  ///< network key -> value
};

struct MoPubSdkConfiguration {
    std::string adUnitId;
    int logLevel = 70;  ///< Debug 20, Info 30, None 70
    std::vector<MediatedNetworkConfig> networks;
};

/// The SDK's static events; every one carries the ad-unit id first.
struct MoPubEvents {
    Engine::Event<std::string> SdkInitialized;
    Engine::Event<std::string, ImpressionData> ImpressionTracked;

    Engine::Event<std::string> InterstitialLoaded;
    Engine::Event<std::string, std::string> InterstitialFailed;  ///< (ad unit, error)
    Engine::Event<std::string> InterstitialDismissed;
    Engine::Event<std::string> InterstitialShown;
    Engine::Event<std::string> InterstitialClicked;
    Engine::Event<std::string> InterstitialExpired;

    Engine::Event<std::string> RewardedVideoLoaded;
    Engine::Event<std::string, std::string> RewardedVideoFailed;  ///< (ad unit, error)
    Engine::Event<std::string> RewardedVideoExpired;
    Engine::Event<std::string> RewardedVideoShown;
    Engine::Event<std::string, std::string> RewardedVideoFailedToPlay;  ///< (ad unit, error)
    Engine::Event<std::string, std::string, float> RewardedVideoReceivedReward;  ///< (ad unit, label, amount)
    Engine::Event<std::string> RewardedVideoClosed;

    Engine::Event<std::string, float> BannerLoaded;  ///< (ad unit, height)
    Engine::Event<std::string, std::string> BannerFailed;  ///< (ad unit, error)
    Engine::Event<std::string> BannerClicked;
};

class IMoPub {
public:
    virtual ~IMoPub() = default;
    virtual MoPubEvents& Events() = 0;

    virtual void InitializeSdk(const MoPubSdkConfiguration& configuration) = 0;
    virtual bool IsSdkInitialized() = 0;
    virtual void LoadBannerPluginsForAdUnits(const std::vector<std::string>& adUnits) = 0;
    virtual void LoadInterstitialPluginsForAdUnits(const std::vector<std::string>& adUnits) = 0;
    virtual void LoadRewardedVideoPluginsForAdUnits(const std::vector<std::string>& adUnits) = 0;

    virtual void RequestInterstitialAd(const std::string& adUnit) = 0;
    virtual bool IsInterstitialReady(const std::string& adUnit) = 0;
    virtual void ShowInterstitialAd(const std::string& adUnit) = 0;

    virtual void RequestRewardedVideo(const std::string& adUnit) = 0;
    virtual bool HasRewardedVideo(const std::string& adUnit) = 0;
    virtual void ShowRewardedVideo(const std::string& adUnit) = 0;

    /// position e.g. "BottomCenter"; maximum size in density points (320 x 50).
    virtual void RequestBanner(const std::string& adUnit, const std::string& position, float maxWidth,
                               float maxHeight) = 0;
    virtual void ShowBanner(const std::string& adUnit, bool show) = 0;
    virtual void DestroyBanner(const std::string& adUnit) = 0;

    virtual void GrantConsent() = 0;
    virtual void RevokeConsent() = 0;
};

// ---- IronSource shape --------------------------------------------------------

struct IronSourceEvents {
    Engine::Event<bool> RewardedVideoAvailabilityChanged;
    Engine::Event<> RewardedVideoOpened;
    Engine::Event<> RewardedVideoClosed;
    Engine::Event<std::string> RewardedVideoRewarded;  ///< placement
    Engine::Event<std::string> RewardedVideoShowFailed;  ///< error
    Engine::Event<std::string> RewardedVideoClicked;  ///< placement

    Engine::Event<> InterstitialReady;
    Engine::Event<std::string> InterstitialLoadFailed;  ///< error
    Engine::Event<> InterstitialOpened;
    Engine::Event<> InterstitialClosed;
    Engine::Event<> InterstitialShowSucceeded;
    Engine::Event<std::string> InterstitialShowFailed;  ///< error
    Engine::Event<> InterstitialClicked;

    Engine::Event<> BannerLoaded;
    Engine::Event<std::string> BannerLoadFailed;  ///< error
    Engine::Event<> BannerClicked;

    Engine::Event<ImpressionData> ImpressionDataReady;
};

class IIronSource {
public:
    virtual ~IIronSource() = default;
    virtual IronSourceEvents& Events() = 0;

    virtual void Init(const std::string& appKey) = 0;
    virtual void SetConsent(bool consent) = 0;
    virtual void SetMetaData(const std::string& key, const std::string& value) = 0;
    virtual void SetSegment(const std::map<std::string, std::string>& customProperties) = 0;
    virtual void SetClientSideCallbacks(bool enabled) = 0;

    virtual void LoadInterstitial() = 0;
    virtual bool IsInterstitialReady() = 0;
    virtual bool IsInterstitialPlacementCapped(const std::string& placement) = 0;
    virtual void ShowInterstitial(const std::string& placement) = 0;

    virtual bool IsRewardedVideoAvailable() = 0;
    virtual bool IsRewardedVideoPlacementCapped(const std::string& placement) = 0;
    virtual void ShowRewardedVideo(const std::string& placement) = 0;

    /// size e.g. "SMART", position e.g. "BOTTOM".
    virtual void LoadBanner(const std::string& size, const std::string& position) = 0;
    virtual void DisplayBanner() = 0;
    virtual void HideBanner() = 0;
    virtual void DestroyBanner() = 0;

    virtual void OnApplicationPause(bool paused) = 0;
};

// ---- Huawei ads --------------------------------------------------------------

/// The Huawei ads plug-in (its instance). Callbacks arrive as
/// messages through the MessageBus to the proxy object named at Initialize:
/// OnInterstitialLoaded, OnInterstitialFailedToLoad(code), OnInterstitialShown, OnInterstitialFailedToShow(code),
/// OnInterstitialClosed, OnInterstitialClicked, OnRewardedLoaded,
/// OnRewardedFailedToLoad(code), OnRewardedShown, OnRewarded, OnRewardedClosed,
/// OnRewardedFailedToShow(code), OnBannerLoaded, OnBannerFailedToLoad(code), OnBannerClicked.
class IHuaweiAds {
public:
    virtual ~IHuaweiAds() = default;
    virtual bool GetInstance() = 0;
    virtual void Initialize(const std::string& proxyName, const std::string& interstitialId,
                            const std::string& rewardedId, const std::string& bannerId) = 0;
    virtual void SetTestMode(bool on) = 0;
    virtual void SetConsent(bool consent) = 0;
    virtual void LoadInterstitial() = 0;
    virtual void ShowInterstitial() = 0;
    virtual void LoadRewarded() = 0;
    virtual void ShowRewarded() = 0;
    virtual void LoadBanner() = 0;
    virtual void ShowBanner(bool show) = 0;
};

}  // namespace Platform
