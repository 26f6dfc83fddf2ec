#pragma once
// What the SDK facade needs of the advert side: the advert provider (one
// advert network) and the three placement mechanisms (interstitial, rewarded,
// banner). The facade creates each as a component on a child object of "QBSDK"
// named after it ("InterstitialMechanism", "RewardedMechanism",
// "BannerMechanism", "MoPubProvider", "IronSourceProvider", "HuaweiAdsService")
// through the factories below; the advert layer installs its own factories
// at start-up (SetAdvertFactories); a member left empty uses the real
// implementation of ads_sdk/Ads (InterstitialMechanism, RewardedMechanism,
// BannerMechanism, MoPubProvider, IronSourceProvider, HuaweiAdsService).
//
//   Tollane::Quilbo::SetAdvertFactories({
//       .interstitial = [](Engine::GameObject& o) { return o.AddComponent<InterstitialMechanism>(); },
//       ...});
//
// Threading: main thread only. Lifetime: the components live on the SDK's
// child objects; the facade holds them by pointer while their objects live.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Event.h"

namespace Engine {
class GameObject;
}

namespace Tollane::Quilbo {

/// The advert kind; its name is sent as "ad_type".
enum class AdType { interstitial = 0, rewarded = 1, banner = 2 };
/// "interstitial", "rewarded", "banner".
std::string ToString(AdType type);

/// Where a mechanism sent its latest full-screen request: the provider, a
/// cross-promotion advert, or nowhere (no request yet, or none could serve it).
enum class AdvertSource { None, Provider, CrossPromotion };

/// One advert network behind the three placement mechanisms. It keeps one
/// interstitial and one rewarded video loaded (load failures retry with a
/// growing real-time wait), shows the banner at the bottom of the screen and
/// reports every outcome on the events below, never inside the call that
/// caused it. Queries start a load when they answer false.
class IAdsProvider {
public:
    virtual ~IAdsProvider() = default;

    // ---- events ----
    Engine::Event<> AdFailEvent;  ///< an interstitial show failed or was refused
    Engine::Event<> EndOfAdEvent;  ///< the interstitial closed
    Engine::Event<> InterstitialCachedSuccessfulEvent;
    Engine::Event<> InterstitialCachedFailEvent;
    Engine::Event<const std::string&> InterstitialDisplayEvent;  ///< placement
    Engine::Event<> InterstitialClickedEvent;
    Engine::Event<> GetInterstitialRequestEvent;  ///< an interstitial load starts
    Engine::Event<> VideoCachedSuccessfulEvent;
    Engine::Event<> VideoCachedFailEvent;
    Engine::Event<const std::string&> VideoDisplayEvent;  ///< placement
    Engine::Event<> VideoSuccessEvent;  ///< closed with the reward (1 s after the close)
    Engine::Event<const std::string&> VideoFailEvent;  ///< placement
    Engine::Event<> VideoCaneceledEvent;  ///< closed without the reward (1 s after the close)
    Engine::Event<> VideoClickEvent;
    Engine::Event<> GetVideoRequestEvent;  ///< a video show starts
    Engine::Event<> BannerShowEvent;  ///< the network put its banner on screen
    Engine::Event<> BannerHideEvent;
    Engine::Event<> BannerIsNotShownEvent;  ///< a banner load failed
    Engine::Event<const std::string&> ClickOnBannerEvent;  ///< network name

    // ---- operations ----
    /// Starts the network with its ids (per network: MoPub the rewarded, interstitial and
    /// banner ad units; IronSource the app key); `autoCacheInterstitial` false leaves
    /// interstitial caching to the game.
    virtual void Initialize(const std::vector<std::string>& ids, bool autoCacheInterstitial) = 0;
    /// Personalised adverts allowed or not; may be called again when the consent changes.
    virtual void SetConsent(bool consent) = 0;
    virtual void StartCachingInterstitial() = 0;
    virtual bool IsInterstitialReady(const std::string& placement) = 0;
    /// Shows the interstitial; a show that cannot happen raises AdFailEvent one frame later.
    virtual void ShowAdWithLocation(const std::string& placement) = 0;
    virtual bool IsVideoAvailable(const std::string& placement) = 0;
    /// A rewarded video is on screen.
    virtual bool IsVideoShowed() = 0;
    /// Shows the video; without one, VideoFailEvent(placement) one frame later.
    virtual void ShowVideo(const std::string& placement) = 0;
    virtual void ShowBanner() = 0;
    virtual void HideBanner() = 0;

    /// Raised when the network put a banner on screen (BannerShowEvent).
    Engine::Event<>& BannerShownEvent() { return BannerShowEvent; }
};

class IInterstitialMechanism {
public:
    virtual ~IInterstitialMechanism() = default;
    virtual void Initialize() = 0;
    virtual void SetProvider(IAdsProvider* provider) = 0;
    virtual bool IsReady(const std::string& placement) = 0;
    /// Shows, or reports the failure (one frame later) when there is no advert.
    virtual void Show(const std::string& placement) = 0;

    Engine::Event<> CloseEvent;
    Engine::Event<const std::string&> DisplayEvent;  ///< placement
    Engine::Event<> ClickEvent;
    Engine::Event<> FailEvent;
};

class IRewardedMechanism {
public:
    virtual ~IRewardedMechanism() = default;
    virtual void Initialize() = 0;
    virtual void SetProvider(IAdsProvider* provider) = 0;
    virtual bool IsReady(const std::string& placement) = 0;
    virtual bool IsShowed() = 0;
    /// Shows, or reports the failure (one frame later) when there is no video.
    virtual void Show(const std::string& placement) = 0;

    Engine::Event<> CachedEvent;
    Engine::Event<> CancelEvent;
    Engine::Event<> ClickEvent;
    Engine::Event<> SuccessEvent;
    Engine::Event<const std::string&> FailEvent;     ///< placement
    Engine::Event<const std::string&> DisplayEvent;  ///< placement
};

class IBannerMechanism {
public:
    virtual ~IBannerMechanism() = default;
    virtual void SetProvider(IAdsProvider* provider) = 0;
    virtual void Show() = 0;
    /// Hides the banner; `byGame` true when the game asked (the wish is dropped),
    /// false when a full-screen advert takes the screen (the banner comes back after it).
    virtual void Hide(bool byGame) = 0;
    /// A full-screen advert is about to show.
    virtual void SetFullscreenAdOnScreen(bool onScreen) = 0;
    virtual bool IsBannerOnScreen() const = 0;

    Engine::Event<> BannerShownEvent;
};

/// Which provider InitAds chose.
enum class AdsProviderKind { MoPub, IronSource, Huawei };
/// The child object's name: "MoPubProvider", "IronSourceProvider", "HuaweiAdsService".
std::string ProviderObjectName(AdsProviderKind kind);

struct AdvertFactories {
    std::function<IInterstitialMechanism*(Engine::GameObject&)> interstitial;
    std::function<IRewardedMechanism*(Engine::GameObject&)> rewarded;
    std::function<IBannerMechanism*(Engine::GameObject&)> banner;
    std::function<IAdsProvider*(Engine::GameObject&, AdsProviderKind)> provider;
};

/// The advert layer's own mechanisms and providers.
AdvertFactories AdvertImplementations();
/// Installs the advert layer's factories; an empty member keeps the real implementation of that piece.
void SetAdvertFactories(AdvertFactories factories);
/// The factories in use (the real implementations where none was installed).
AdvertFactories CurrentAdvertFactories();

}  // namespace Tollane::Quilbo
