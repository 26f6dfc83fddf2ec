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
