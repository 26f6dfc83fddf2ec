/*
 * Scripted advert sources that let a test decide how a show ends and count what was asked for.
 * Shows of videos, interstitials and cross-promotion adverts play out over the device's frame
 * schedule: the call counts itself at once, the display event comes one frame later and the ending
 * one frame after that, so a test must advance frames to see them. The provider raises its own
 * events, while the controller creates adverts that raise theirs and keeps them for counting.
 * Outcomes are set through public fields before or between shows.
 */
#pragma once
// Stand-ins the advert tests script: a provider that has (or lacks) adverts and
// plays them out a frame apart, and cross-promotion units behind the real
// cross-promotion service (through its controller factory) that hand out
// adverts which show, hide and fail as told.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ads_sdk/Ads/AdsInterfaces.h"
#include "cross_promotion/Ads.h"
#include "cross_promotion/CrossPromoService.h"
#include "cross_promotion/Interfaces.h"
#include "platform/device/Device.h"

namespace SdkTests {

/// Runs `action` at the frame boundary `frames` from now.
inline void Later(int frames, std::function<void()> action) {
    ::Platform::Device::Current().frames().Schedule(frames, std::move(action));
}

// The scheduled callbacks hold a bare `this`, so the provider must outlive the two frames after
// its last show.
class ScriptedProvider final : public Tollane::Quilbo::IAdsProvider {
public:
    // The ready flags just answer the queries; a show runs its course whatever they say.
    bool interstitialReady = true, videoAvailable = true, rewardVideos = true;
    int interstitialShows = 0, videoShows = 0, bannerShows = 0, bannerHides = 0;
    bool bannerVisible = false;

    void Initialize(const std::vector<std::string>&, bool) override {}
    void SetConsent(bool) override {}
    void StartCachingInterstitial() override {}
    bool IsInterstitialReady(const std::string&) override { return interstitialReady; }
    void ShowAdWithLocation(const std::string& placement) override {
        ++interstitialShows;
        Later(1, [this, placement] { InterstitialDisplayEvent.Invoke(placement); });
        Later(2, [this] { EndOfAdEvent.Invoke(); });
    }
    bool IsVideoAvailable(const std::string&) override { return videoAvailable; }
    bool IsVideoShowed() override { return false; }
    void ShowVideo(const std::string& placement) override {
        ++videoShows;
        Later(1, [this, placement] { VideoDisplayEvent.Invoke(placement); });
        // `rewardVideos` is read when this runs, two frames after the show, so a change made in
        // between still decides the ending.
        Later(2, [this] {
            if (rewardVideos) VideoSuccessEvent.Invoke();
            else VideoCaneceledEvent.Invoke();
        });
    }
    // Unlike the full-screen adverts, the banner raises its event inside the call, with no frame
    // in between.
    void ShowBanner() override {
        ++bannerShows;
        bannerVisible = true;
        BannerShowEvent.Invoke();
    }
    void HideBanner() override {
        ++bannerHides;
        bannerVisible = false;
    }
};

/// A cross-promotion advert of unit T: Show raises Shown a frame later and
/// Hidden (or ShowFailed) a frame after that; a rewarded one grants its reward as told.
template <typename T>
class ScriptedAd final : public T {
public:
    // The counter belongs to each T separately, so ids are unique within a unit but not across
    // units: the first banner and the first rewarded advert are both "scripted-1".
    ScriptedAd() : T("scripted-" + std::to_string(++serial), "", "", Pelmark::CrossPromo::DisplayedAdInfo{}) {}
    bool fail = false, grant = true, autoHide = true;
    int shows = 0, hides = 0;
    bool destroyed = false;

    // Needs an advert owned by a shared_ptr, since shared_from_this throws otherwise. The
    // callbacks hold a weak pointer, so a pending show neither keeps the advert alive nor touches
    // it once it is gone.
    void Show() override {
        ++shows;
        std::weak_ptr<ScriptedAd> self = std::dynamic_pointer_cast<ScriptedAd>(this->shared_from_this());
        Later(1, [self] {
            auto ad = self.lock();
            if (!ad || ad->destroyed) return;
            // A failed show ends here: neither Shown nor Hidden follows.
            if (ad->fail) return ad->ShowFailed().Invoke();
            ad->Shown().Invoke();
            if (ad->autoHide)
                Later(1, [self] {
                    // Checked again because the advert may have been destroyed or released in the
                    // frame since Shown.
                    if (auto again = self.lock(); again && !again->destroyed) again->HideNow();
                });
        });
    }
    // Ends the show at once; with `autoHide` off the test calls it itself. The compile-time branch
    // keeps HideWithResult out of the units that aren't rewarded.
    void HideNow() {
        if constexpr (std::is_same_v<T, Pelmark::CrossPromo::Rewarded>) this->HideWithResult(grant);
        else this->Hidden().Invoke();
    }
    // Counts the request without raising Hidden; that comes from HideNow.
    void Hide() override { ++hides; }
    void Destroy() override { destroyed = true; }

private:
    static inline int serial = 0;
};

/// One unit's controller: hands out `available` adverts (-1: without end).
class ScriptedController final : public Pelmark::CrossPromo::IAdUnitController {
public:
    explicit ScriptedController(Pelmark::CrossPromo::AdUnit unit) : unit_(unit) {}
    int available = -1;
    // Copied into an advert when it is made, so a change affects later adverts and not those
    // already handed out.
    bool failShows = false, grantRewards = true;
    // Shared ownership keeps the adverts alive for their pending callbacks and for Shows(), even
    // after the service drops them.
    std::vector<std::shared_ptr<Pelmark::CrossPromo::IAd>> handedOut;

    bool IsAvailable() const override { return true; }
    void Initialize() override {}
    void Deinitialize() override {}
    std::shared_ptr<Pelmark::CrossPromo::IAd> GetAdForPlacement(const std::string&) override {
        if (available == 0) return nullptr;
        // With 2, two calls get an advert and the third gets null; -1 is never decremented.
        if (available > 0) --available;
        std::shared_ptr<Pelmark::CrossPromo::IAd> ad;
        using namespace Pelmark::CrossPromo;
        switch (unit_) {
            case AdUnit::Banner: ad = Make<Banner>(); break;
            case AdUnit::Interstitial: ad = Make<Interstitial>(); break;
            case AdUnit::Rewarded: ad = Make<Rewarded>(); break;
            case AdUnit::EmbeddedSquare: return nullptr;
        }
        handedOut.push_back(ad);
        return ad;
    }
    void SetWaterfallsData(const std::vector<Pelmark::CrossPromo::WaterfallEntry>&) override {}
    bool IsAdAvailableForPlacement(const std::string&) override { return available != 0; }
    void AdvanceQueue(const std::string&) override {}

    /// Shows of every advert handed out so far.
    int Shows() const {
        int n = 0;
        for (const auto& ad : handedOut) n += ShowsOf(ad);
        return n;
    }

private:
    template <typename T>
    std::shared_ptr<Pelmark::CrossPromo::IAd> Make() {
        // The flags are set before the advert is returned as an IAd, which hides the scripted
        // fields.
        auto ad = std::make_shared<ScriptedAd<T>>();
        ad->fail = failShows;
        ad->grant = grantRewards;
        return ad;
    }
    // The count sits in ScriptedAd<T> and not in the interface, so each type is tried in turn; a
    // null or foreign advert counts as 0.
    static int ShowsOf(const std::shared_ptr<Pelmark::CrossPromo::IAd>& ad) {
        using namespace Pelmark::CrossPromo;
        if (auto a = std::dynamic_pointer_cast<ScriptedAd<Banner>>(ad)) return a->shows;
        if (auto a = std::dynamic_pointer_cast<ScriptedAd<Interstitial>>(ad)) return a->shows;
        if (auto a = std::dynamic_pointer_cast<ScriptedAd<Rewarded>>(ad)) return a->shows;
        return 0;
    }
    Pelmark::CrossPromo::AdUnit unit_;
};

}  // namespace SdkTests
