#pragma once
// What the SDK facade needs of the advert side: the advert provider (one
// advert network) and the three placement mechanisms (interstitial, rewarded,
// banner). The facade creates each as a component on a child object of "QBSDK"
// named after it ("InterstitialMechanism", "RewardedMechanism",
// "BannerMechanism", "MoPubProvider", "IronSourceProvider", "HuaweiAdsService")
// through the factories below; the advert layer installs its own factories
// at start-up (SetAdvertFactories), and until then stand-ins serve: mechanisms
// that have no advert (a show fails one frame later) and a provider that only
// records what it was given.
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

/// One advert network behind the three placement mechanisms.
class IAdsProvider {
public:
    virtual ~IAdsProvider() = default;
    /// Personalised adverts allowed or not; may be called again when the consent changes.
    virtual void SetConsent(bool consent) = 0;
    /// Starts the network with its ids; `autoCacheInterstitial` false leaves interstitial caching to the game.
    virtual void Initialize(const std::vector<std::string>& ids, bool autoCacheInterstitial) = 0;
    virtual void StartCachingInterstitial() = 0;
    /// Raised when the network put a banner on screen.
    virtual Engine::Event<>& BannerShownEvent() = 0;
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

/// Installs the advert layer's factories; an empty member keeps the stand-in for that piece.
void SetAdvertFactories(AdvertFactories factories);
/// The factories in use (stand-ins where none was installed).
AdvertFactories CurrentAdvertFactories();

}  // namespace Tollane::Quilbo
