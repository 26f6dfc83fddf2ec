#pragma once
// The advert mechanisms' way to the cross-promotion service: one advert of a
// unit through the service's query API, or none (no service, not started, no
// creative ready).
//
// Threading: main thread only.

#include <memory>
#include <optional>
#include <string>

#include "cross_promotion/Ads.h"
#include "cross_promotion/CrossPromoTypes.h"

namespace Tollane::Quilbo {

/// A new advert of `unit` from the cross-promotion service, or null.
std::shared_ptr<Pelmark::CrossPromo::IAd> GetCrossPromoAd(Pelmark::CrossPromo::AdUnit unit);

}  // namespace Tollane::Quilbo

#include <functional>

#include "engine/runtime/Routine.h"

namespace Tollane::Quilbo {

/// A routine that runs `action` in the routine phase of the next frame.
Engine::Routine NextFrameThen(std::function<void()> action);

/// An int32 setting: ParseInvariantInt within the int32 range; none otherwise.
std::optional<int> ParseInt32Setting(const std::string& text);

}  // namespace Tollane::Quilbo

// What the interstitial and rewarded mechanisms share: the remote interval of
// their cross-promotion turns, the one hand-over of the advert provider, and
// letting go of their cross-promotion advert.

namespace Tollane::Quilbo {

class IAdsProvider;

/// Runs `read` now and again after every successful fetch of the remote
/// configuration, until StopFollowingRemoteConfig(owner). Following again
/// replaces the owner's earlier registration.
void FollowRemoteConfig(const void* owner, std::function<void()> read);
void StopFollowingRemoteConfig(const void* owner);

/// Reads the interval setting `key` into `interval`: left as it is while the key
/// has no value, -1 for a text that is not an int32. True when the key had a value.
bool ReadRemoteInterval(const std::string& key, int& interval);

/// The one hand-over of the advert provider: true when `slot` had none and took
/// `provider` (a null provider is never taken).
bool TakeProvider(IAdsProvider*& slot, IAdsProvider* provider);

/// Lets go of the cross-promotion advert in `slot`: the slot is emptied first,
/// then `owner`'s handlers leave the advert's events and the advert is destroyed.
template <typename Ad>
void ReleaseCrossPromoAd(std::shared_ptr<Ad>& slot, const void* owner) {
    std::shared_ptr<Ad> ad = std::move(slot);
    slot.reset();
    if (!ad) return;
    ad->Clicked().RemoveTarget(owner);
    ad->Shown().RemoveTarget(owner);
    ad->Hidden().RemoveTarget(owner);
    ad->ShowFailed().RemoveTarget(owner);
    ad->Destroy();
}

}  // namespace Tollane::Quilbo
