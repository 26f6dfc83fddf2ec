#pragma once
// The advert units' controllers: each hands out its unit's advert objects
// (Ads.h) from its queues and routes the native views' reports to them.
//
//   Pelmark::CrossPromo::UseAdvertUnits();   // once, before the core starts
//
// BannerController and InterstitialController receive their views' string
// messages on the native proxy objects "core_CrossPromo_banners" and
// "core_CrossPromo_Interstitials" (BannerCommunication, InterstitialCommunication,
// present while the controller is started); the rewarded view calls a
// RewardedAndroidListner passed with each show, possibly from a thread of its
// own: those calls are moved to the main thread before they are handled.
// EmbeddedSquareController needs no native view.
//
// Threading: main thread, except RewardedAndroidListner::OnAdEventReceived
// (any thread). Lifetime: the service owns the controllers; the static
// `controller` of each is the started one, or none.
#include <map>
#include <memory>
#include <string>

#include "cross_promotion/Ads.h"
#include "cross_promotion/Controllers/AdUnitControllerBase.h"
#include "engine/math/Vector2.h"
#include "engine/runtime/MonoBehaviour.h"
#include "platform/native/WebViewNative.h"

namespace Pelmark::CrossPromo {

/// Installs the controllers of this file as the service's unit controllers
/// (CrossPromoService::SetControllerFactory). Safe to call again.
void UseAdvertUnits();

/// A new globally unique identifier, lower-case 8-4-4-4-12 hexadecimal digits.
std::string NewAdIdentifier();
/// A text read as a boolean the platform's way: "true" or "false" in any letter
/// case, surrounding blanks ignored; anything else is not a boolean.
bool TryParseBoolean(const std::string& text, bool& value);
/// The boolean of `text`, false when it is not one.
bool ReadBoolean(const std::string& text);

class BannerController;
class InterstitialController;

/// Receives the native banner view's reports (the proxy "core_CrossPromo_banners").
class BannerCommunication : public Engine::MonoBehaviour {
public:
    BannerController* controller = nullptr;
    void OnBannerFailedToShow(const std::string& bannerId);
    void OnBannerShown(const std::string& bannerId);
    void OnBannerClicked(const std::string& bannerId);
    void OnBannerOverriden(const std::string& bannerId);
    void OnBannerUnloaded(const std::string& bannerId);
};

class BannerController final : public AdUnitControllerBase {
public:
    static constexpr const char* ProxyObjectName = "core_CrossPromo_banners";
    ~BannerController() override;
    AdUnit SupportedAdUnit() const override { return AdUnit::Banner; }
    void Initialize() override;
    void Deinitialize() override;

    /// 320 by 50 (stored on first ask).
    static Engine::Vector2 GetSupportedBannerSize();
    /// The entry for a native listener (nothing here calls it).
    static void HandleAdEvent(const std::string& adId, const std::string& eventId, const std::string& data);
    static void OnAndroidAdEventReceived(const std::string& adId, const std::string& eventId, const std::string& data) {
        HandleAdEvent(adId, eventId, data);
    }
    /// The started controller, or null.
    static BannerController* Controller() { return controller; }

    /// Every banner handed out and not yet reported unloaded.
    const std::map<std::string, std::shared_ptr<Banner>>& Banners() const { return banners; }
    std::shared_ptr<Banner> Find(const std::string& id) const;

    // The reports, by banner identifier (unknown identifiers are ignored).
    void OnShownReport(const std::string& id, bool success);
    void OnClicked(const std::string& id);
    void OnOverridden(const std::string& id);
    void OnUnloaded(const std::string& id);

    // What the banners tell their controller.
    /// `id` is now the banner the native view holds.
    void NoteShown(const std::string& id) { lastShownBanner_ = id; }
    /// True (and forgotten) when `id` is the banner the native view holds.
    bool TakeIfLastShown(const std::string& id);
    /// Drops a destroyed banner the native view will not report unloaded.
    void Forget(const std::string& id) { banners.erase(id); }

protected:
    std::shared_ptr<IAd> CreateAd(const std::string& placement, const std::shared_ptr<AdData>& data) override;

private:
    Engine::Ref<BannerCommunication> bannerCommunication;
    std::map<std::string, std::shared_ptr<Banner>> banners;
    std::string lastShownBanner_;  // the banner the native view holds ("" when none)
    static inline Engine::Vector2 supportedBannerSize{};
    static inline BannerController* controller = nullptr;
};

/// Receives the native interstitial view's reports (the proxy "core_CrossPromo_Interstitials").
class InterstitialCommunication : public Engine::MonoBehaviour {
public:
    void Initialize(InterstitialController* owner) { controller = owner; }
    void Deinitialize() { controller = nullptr; }
    void OnAdFailedToShow(const std::string& adId);
    void OnAdShown(const std::string& adId);
    void OnAdClicked(const std::string& adId);
    void OnAdHidden(const std::string& adId);

    InterstitialController* controller = nullptr;
};

class InterstitialController final : public AdUnitControllerBase {
public:
    static constexpr const char* ProxyObjectName = "core_CrossPromo_Interstitials";
    ~InterstitialController() override;
    AdUnit SupportedAdUnit() const override { return AdUnit::Interstitial; }
    void Initialize() override;
    void Deinitialize() override;

    static void HandleAdEvent(const std::string& adId, const std::string& eventId, const std::string& data);
    static void OnAndroidAdEventReceived(const std::string& adId, const std::string& eventId, const std::string& data) {
        HandleAdEvent(adId, eventId, data);
    }
    static InterstitialController* Controller() { return controller; }

    const std::map<std::string, std::shared_ptr<Interstitial>>& ActiveAds() const { return activeAds; }

    void OnShownReport(const std::string& id, bool success);
    void OnClicked(const std::string& id);
    void OnHidden(const std::string& id);
    /// A destroyed advert that never asked the native view can get no report: it is forgotten.
    void Forget(const Interstitial& ad);

protected:
    std::shared_ptr<IAd> CreateAd(const std::string& placement, const std::shared_ptr<AdData>& data) override;

private:
    Engine::Ref<InterstitialCommunication> platformProxy;
    std::map<std::string, std::shared_ptr<Interstitial>> activeAds;
    static inline InterstitialController* controller = nullptr;
};

class RewardedController final : public AdUnitControllerBase {
public:
    ~RewardedController() override;
    AdUnit SupportedAdUnit() const override { return AdUnit::Rewarded; }
    void Initialize() override { controller = this; }
    void Deinitialize() override;

    /// The rewarded view's reports (main thread).
    static void HandleAdEvent(const std::string& adId, const std::string& eventId, const std::string& data);
    static void OnAndroidAdEventReceived(const std::string& adId, const std::string& eventId, const std::string& data) {
        HandleAdEvent(adId, eventId, data);
    }
    static RewardedController* Controller() { return controller; }

    const std::map<std::string, std::shared_ptr<Rewarded>>& ActiveAds() const { return activeAds; }
    void Forget(const Rewarded& ad);

protected:
    std::shared_ptr<IAd> CreateAd(const std::string& placement, const std::shared_ptr<AdData>& data) override;

private:
    std::map<std::string, std::shared_ptr<Rewarded>> activeAds;
    static inline RewardedController* controller = nullptr;
};

/// The listener a rewarded view reports to. Calls arriving off the main thread
/// are queued for the main thread, in the order they arrive.
class RewardedAndroidListner final : public ::Platform::IWebViewAdEventListener {
public:
    void OnAdEventReceived(const std::string& adId, const std::string& eventId, const std::string& data) override;
};

class EmbeddedSquareController final : public AdUnitControllerBase {
public:
    AdUnit SupportedAdUnit() const override { return AdUnit::EmbeddedSquare; }

protected:
    bool RequiresHostContent() const override { return false; }
    std::shared_ptr<IAd> CreateAd(const std::string& placement, const std::shared_ptr<AdData>& data) override;
};

}  // namespace Pelmark::CrossPromo
