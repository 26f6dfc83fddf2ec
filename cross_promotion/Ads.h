#pragma once
// The advert objects that the cross-promotion service hands out. Each is used
// for one showing: subscribe to its events, Show() it, report Impress() and
// Click(), then Destroy() it; a destroyed advert refuses further use.
//
//   auto service = Pelmark::Core::GetService<Pelmark::CrossPromo::CrossPromoService>();
//   if (service && service->IsAdAvailable<Pelmark::CrossPromo::Rewarded>()) {
//       std::shared_ptr<Pelmark::CrossPromo::Rewarded> ad = service->GetAd<Pelmark::CrossPromo::Rewarded>();
//       ad->HiddenWithResult.Add([](bool rewarded) { ... });
//       ad->Show();
//   }
//
// Banner, interstitial and rewarded adverts are shown by the device's native
// web views (the controllers in Units/ make them and route the views' reports
// to them); the embedded square plays its video inside the game's own
// interface. A Show() that cannot happen (a destroyed advert, a native call
// that fails) raises ShowFailed one frame later, so a caller waiting for Shown,
// Hidden or ShowFailed always hears one of them. Misuse (Show of a destroyed
// advert) is also reported through the soft-failure policy, which throws when
// "throwExceptions" is on: check IsDestroyed() first.
//
// Threading: main thread only (native reports from other threads are moved
// there before they reach these objects).
#include <functional>
#include <memory>
#include <string>

#include "cross_promotion/CrossPromoTypes.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/runtime/Routine.h"

namespace Engine {
class GameObject;
class RenderTexture;
class VideoPlayer;
}  // namespace Engine

namespace Pelmark::CrossPromo {

class IAd {
public:
    virtual ~IAd() = default;
    virtual Engine::Event<>& Shown() = 0;
    virtual Engine::Event<>& Hidden() = 0;
    virtual Engine::Event<>& ShowFailed() = 0;
    virtual Engine::Event<>& Clicked() = 0;
    virtual void Show() = 0;
    virtual void Click() = 0;
    virtual void Hide() = 0;
    virtual void Destroy() = 0;
    virtual void Impress() = 0;
};

/// The events every advert object raises, kept in one place for the units.
class AdEvents : public virtual IAd {
public:
    Engine::Event<>& Shown() override { return shown_; }
    Engine::Event<>& Hidden() override { return hidden_; }
    Engine::Event<>& ShowFailed() override { return showFailed_; }
    Engine::Event<>& Clicked() override { return clicked_; }

private:
    Engine::Event<> shown_, hidden_, showFailed_, clicked_;
};

/// What the three web-view adverts share: the identifier the native view knows
/// them by, the local page and media, the creative's description, the
/// impression reported once and the click dispatch.
class WebViewAd : public AdEvents, public std::enable_shared_from_this<WebViewAd> {
public:
    WebViewAd(AdUnit unit, std::string identifier, std::string localHostAssetUrl, std::string localContentAssetUrl,
              DisplayedAdInfo info);

    const std::string& Identifier() const { return identifier; }
    const std::string& LocalHostAssetUrl() const { return localHostAssetUrl; }
    const std::string& LocalContentAssetUrl() const { return localContentAssetUrl; }
    const DisplayedAdInfo& CurrentlyDisplayedAdInfo() const { return currentlyDisplayedAdInfo; }
    bool IsDestroyed() const { return isDestroyed; }
    bool ImpressionTracked() const { return impressionTracked; }
    /// Whether Show() ever asked the native view (so a report may still come).
    bool ShowRequested() const { return showRequested_; }

    /// Offers the click to the service's targets, then raises Clicked.
    void Click() override;
    /// The first call reports the impression (advancing the placement's rotation); later calls do nothing.
    void Impress() override;

    /// Marks the advert destroyed without anything else (a native report said so).
    void MarkDestroyed() { isDestroyed = true; }
    /// The native view's shown report: success reports the impression and raises Shown, failure ShowFailed.
    void OnShownReport(bool success);

protected:
    /// The text handed to the native view: {"$asset_path_0$":"<local content path>"}.
    std::string DisplayContent() const;
    /// False for a destroyed advert: ShowFailed follows a frame later and the
    /// disposed-advert error goes through the soft-failure policy.
    bool CheckUsableForShow();
    /// Raises ShowFailed at the next frame (when the advert still exists).
    void RaiseShowFailedNextFrame();
    void MarkShowRequested() { showRequested_ = true; }

    bool isDestroyed = false;
    bool impressionTracked = false;
    std::string identifier;
    std::string localHostAssetUrl;
    std::string localContentAssetUrl;
    DisplayedAdInfo currentlyDisplayedAdInfo;

private:
    AdUnit unit_;
    bool showRequested_ = false;
};

/// The banner, shown by the native banner view ("core_CrossPromo_banners" receives its reports).
class Banner : public WebViewAd {
public:
    Banner(std::string identifier, std::string localHostAssetUrl, std::string localContentAssetUrl,
           DisplayedAdInfo info);
    /// Asks the native view to show it; Shown or ShowFailed follows its report.
    void Show() override;
    /// Hides the native view and raises Hidden; the banner can be shown again.
    void Hide() override;
    /// Marks it destroyed and unloads it from the native view when it is the
    /// banner last shown there; a second call does nothing.
    void Destroy() override;
};

/// The full-screen interstitial.
class Interstitial : public WebViewAd {
public:
    Interstitial(std::string identifier, std::string localHostAssetUrl, std::string localContentAssetUrl,
                 DisplayedAdInfo info);
    void Show() override;
    /// Raises Hidden, then marks it destroyed (the native view is not asked to close).
    void Hide() override;
    void Destroy() override;
};

/// The full-screen rewarded advert; says on closing whether it granted the reward.
class Rewarded : public WebViewAd {
public:
    Rewarded(std::string identifier, std::string localHostAssetUrl, std::string localContentAssetUrl,
             DisplayedAdInfo info);
    /// Raised before Hidden with whether the reward was granted.
    Engine::Event<bool> HiddenWithResult;
    /// Whether the reward was granted (known once hidden).
    bool GrantReward() const { return grantReward_; }

    void Show() override;
    /// HideWithResult(false).
    void Hide() override;
    /// Marks it destroyed, keeps `grantReward`, raises HiddenWithResult(grantReward), then Hidden.
    void HideWithResult(bool grantReward);
    void Destroy() override;

private:
    bool grantReward_ = false;
};

/// The square video inside the game's interface: plays the creative's clip into
/// a render texture through a video player it adds to a host object, reports an
/// impression at each creative it starts and goes on to the next ready creative
/// at the end of each clip (or loops, or hides, by its flags). A destroyed
/// square refuses everything; the game asks the service for a new one.
class EmbeddedSquare : public AdEvents, public std::enable_shared_from_this<EmbeddedSquare> {
public:
    using HideHandler = std::function<void(EmbeddedSquare&)>;

    EmbeddedSquare(std::string assetUrl, DisplayedAdInfo info);
    ~EmbeddedSquare() override;

    /// Impressions are reported automatically when a creative starts.
    bool AutoExecuteImpression = true;
    /// At the end of a clip the next creative is shown.
    bool AutoDisplayNextCreation = true;
    /// Without the automatic next creative, the clip loops (else the square hides).
    bool LoopCreationInManualMode = true;

    /// Plays into `targetTexture` through a player added to `host`;
    /// `hideElementDisplayingAdHandler` is called when the square hides.
    void Show(Engine::RenderTexture* targetTexture, Engine::GameObject* host, HideHandler hideElementDisplayingAdHandler);
    /// Not supported for the square (reported through the soft-failure policy): use the show with a texture.
    void Show() override;
    /// Raises Clicked, starts the click dispatch (one at a time) and acts by the
    /// configured click behaviour (read again at each click).
    void Click() override;
    /// Stops the player, removes it, calls the hide handler, raises Hidden and
    /// drops the Hidden subscribers; the square is destroyed. Destroy is the same.
    void Hide() override;
    void Destroy() override { Hide(); }
    /// Reports the impression when impressions are not automatic.
    void Impress() override;

    const std::string& AssetUrl() const { return assetUrl; }
    bool IsVideo() const { return isVideo; }
    const DisplayedAdInfo& CurrentlyDisplayedAdInfo() const { return currentlyDisplayedAdInfo; }
    bool IsDestroyed() const { return isDestroyed; }
    /// Whether a click dispatch is running.
    bool ClickDispatchRunning() const { return currentClickTask_ && !currentClickTask_->IsCompleted(); }
    Engine::VideoPlayer* Player() const;

private:
    bool CheckUsable();
    void StartCreative();
    void OnClipEnded();
    void Next();
    void ReportImpression();

    std::string assetUrl;
    bool isVideo = true;
    DisplayedAdInfo currentlyDisplayedAdInfo;
    bool isDestroyed = false;
    Engine::Ref<Engine::VideoPlayer> videoPlayer;
    Engine::Ref<Engine::GameObject> hostObject;
    Engine::Ref<Engine::RenderTexture> renderTexture;
    HideHandler hideElementDisplayingAd;
    std::shared_ptr<Engine::Task<void>> currentClickTask_;
    bool clipEndSubscribed_ = false;
};

}  // namespace Pelmark::CrossPromo
