#pragma once
// Recording fakes of the cross-promotion web views.
//
// A show succeeds when the HTML file at `htmlPath` and the asset named in
// `displayContent` (JSON, key "$asset_path_0$") both exist; the page with the
// asset path put in place of "$asset_path_0$" is kept in `page`. A show
// scripted to Fail fails whatever the files; Never never reports; Throw throws.
// Reports go out after the script's frames (see WebViewNative.h for their names).
//
// Headless, a shown interstitial or rewarded advert closes by itself after
// `autoCloseFrames` (0: stays until Close), a rewarded one granting its reward.

#include <memory>
#include <string>
#include <vector>

#include "platform/fakes/FakeNative.h"
#include "platform/native/WebViewNative.h"

namespace Platform {

/// What a web view made of a show request.
struct WebViewPage {
    bool ok = false;
    std::string assetPath;
    std::string html;  ///< the page with the asset path in place
};

/// Loads and checks a show request (see above).
WebViewPage LoadWebViewPage(const std::string& htmlPath, const std::string& displayContent);

class FakeWebViewBanner final : public FakeNative, public IWebViewBanner {
public:
    explicit FakeWebViewBanner(FakeContext context);
    void ShowBanner(const std::string& id, const std::string& htmlPath, const std::string& displayContent) override;
    void HideBanner() override;
    void UnloadBanner() override;

    /// The player taps the banner on screen.
    void Tap();
    std::string currentId;  ///< the banner loaded and not unloaded ("" when none)
    bool visible = false;
    WebViewPage page;
};

class FakeWebViewInterstitial final : public FakeNative, public IWebViewInterstitial {
public:
    explicit FakeWebViewInterstitial(FakeContext context);
    void ShowInterstitial(const std::string& id, const std::string& htmlPath, const std::string& displayContent) override;

    void Tap();
    /// The player closes the advert on screen.
    void Close();
    std::string currentId;  ///< the advert on screen ("" when none)
    int autoCloseFrames = 0;
    WebViewPage page;
};

class FakeWebViewRewarded final : public FakeNative, public IWebViewRewarded {
public:
    explicit FakeWebViewRewarded(FakeContext context);
    void ShowRewarded(const std::string& id, const std::string& htmlPath, const std::string& displayContent,
                      std::shared_ptr<IWebViewAdEventListener> listener) override;

    void Tap();
    /// The player closes the advert, with the reward granted or not.
    void Close(bool grantReward);
    std::string currentId;
    int autoCloseFrames = 0;
    bool autoCloseGrants = true;  ///< whether the headless close grants the reward
    /// Not empty: the data of the "shown" event instead of "true"/"false" (odd plug-in answers).
    std::string shownData;
    /// Calls the listener from a thread of its own (as a plug-in might).
    bool foreignThread = false;
    WebViewPage page;

private:
    void Report(const std::string& eventId, const std::string& data, int frames);
    std::shared_ptr<IWebViewAdEventListener> listener_;
};

}  // namespace Platform
