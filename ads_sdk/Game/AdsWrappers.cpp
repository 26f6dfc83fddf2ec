/*
 * Implements the two advert back ends behind IAdsSDK. QBSDKAdsWrapper passes calls straight to
 * QBSDK's static operations and keeps no state, so a listener added through one wrapper sits on
 * the shared facade event and can be removed through another. EditorAdsWrapper holds its own
 * events, where listeners can be added, removed and counted.
 */
#include "ads_sdk/Game/IAdsSDK.h"

#include "ads_sdk/QBSDK.h"

namespace GameCore::Monetization {

namespace {
using Tollane::Quilbo::QBSDK;

Engine::Event<>& FacadeEvent(AdsEvent event) {
    switch (event) {
        case AdsEvent::VideoDisplayEvent: return QBSDK::VideoDisplayEvent;
        case AdsEvent::VideoSuccessEvent: return QBSDK::VideoSuccessEvent;
        case AdsEvent::VideoCancelEvent: return QBSDK::VideoCancelEvent;
        case AdsEvent::VideoFailEvent: return QBSDK::VideoFailEvent;
        case AdsEvent::InterstitialDisplayEvent: return QBSDK::InterstitialDisplayEvent;
        // Leaves the switch for the return below it, so the function still returns a reference for
        // a value outside the enumerators.
        case AdsEvent::InterstitialCloseEvent: break;
    }
    return QBSDK::InterstitialCloseEvent;
}
}  // namespace

void QBSDKAdsWrapper::ShowBanner() { QBSDK::ShowBanner(); }
void QBSDKAdsWrapper::HideBanner() { QBSDK::HideBanner(); }
void QBSDKAdsWrapper::ShowInterstitial(const std::string& placement) { QBSDK::ShowInterstitial(placement); }
bool QBSDKAdsWrapper::IsRewardedReady(const std::string& placement) { return QBSDK::IsRewardedReady(placement); }
void QBSDKAdsWrapper::ShowRewarded(const std::string& placement) { QBSDK::ShowRewarded(placement); }

// The handler itself is the relay on the facade's event: it carries the
// caller's identity, so removal by a fresh handler of the same target and
// operation finds it.
void QBSDKAdsWrapper::AddListener(AdsEvent event, Handler handler) { FacadeEvent(event).Add(std::move(handler)); }
bool QBSDKAdsWrapper::RemoveListener(AdsEvent event, const Handler& handler) {
    return FacadeEvent(event).Remove(handler);
}

// The enumerator's value is the index: VideoDisplayEvent is 0 and InterstitialCloseEvent is 5,
// which fills the six slots. A new enumerator needs a larger array.
Engine::Event<>& EditorAdsWrapper::EventOf(AdsEvent event) { return events_[static_cast<int>(event)]; }
void EditorAdsWrapper::AddListener(AdsEvent event, Handler handler) { EventOf(event).Add(std::move(handler)); }
bool EditorAdsWrapper::RemoveListener(AdsEvent event, const Handler& handler) { return EventOf(event).Remove(handler); }
size_t EditorAdsWrapper::ListenerCount(AdsEvent event) const { return events_[static_cast<int>(event)].Count(); }

}  // namespace GameCore::Monetization
