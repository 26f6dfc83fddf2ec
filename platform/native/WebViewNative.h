#pragma once
// The cross-promotion web views. A view loads the HTML file at `htmlPath`,
// puts the asset path taken from `displayContent` (a JSON object, key
// "$asset_path_0$") in place of the text "$asset_path_0$", and shows it.
//
// Banner and interstitial report through the MessageBus: the banner to
// "core_CrossPromo_banners" (OnBannerShown, OnBannerFailedToShow,
// OnBannerClicked, OnBannerOverriden, OnBannerUnloaded, each with the advert
// id), the interstitial to "core_CrossPromo_Interstitials" (OnAdShown,
// OnAdFailedToShow, OnAdClicked, OnAdHidden). The rewarded view calls its
// listener with
// (advert id, event id, data): "shown" "true"|"false", "click" "", "hidden"
// "true"|"false" (reward granted).
//
// Threading: calls on the main thread; reports arrive in a later frame. A
// listener may be called on another thread by a misbehaving view.

#include <memory>
#include <string>

namespace Platform {

class IWebViewBanner {
public:
    static constexpr const char* kReceiver = "core_CrossPromo_banners";
    virtual ~IWebViewBanner() = default;
    virtual void ShowBanner(const std::string& id, const std::string& htmlPath, const std::string& displayContent) = 0;
    virtual void HideBanner() = 0;
    virtual void UnloadBanner() = 0;
};

class IWebViewInterstitial {
public:
    static constexpr const char* kReceiver = "core_CrossPromo_Interstitials";
    virtual ~IWebViewInterstitial() = default;
    virtual void ShowInterstitial(const std::string& id, const std::string& htmlPath,
                                  const std::string& displayContent) = 0;
};

/// The listener a rewarded view reports to.
class IWebViewAdEventListener {
public:
    virtual ~IWebViewAdEventListener() = default;
    virtual void OnAdEventReceived(const std::string& adId, const std::string& eventId, const std::string& data) = 0;
};

class IWebViewRewarded {
public:
    virtual ~IWebViewRewarded() = default;
    /// The view keeps the listener until it reported "hidden" (or failed to show).
    virtual void ShowRewarded(const std::string& id, const std::string& htmlPath, const std::string& displayContent,
                              std::shared_ptr<IWebViewAdEventListener> listener) = 0;
};

}  // namespace Platform
