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
// The four classes here are the units' contracts; each unit's controller
// hands out its own implementation of one of them.
// Threading: main thread only.
#include "engine/core/Event.h"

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

/// The square video shown inside the game's interface.
class EmbeddedSquare : public AdEvents {};
/// The banner.
class Banner : public AdEvents {};
/// The full-screen interstitial.
class Interstitial : public AdEvents {};
/// The full-screen rewarded advert; says on closing whether it granted the reward.
class Rewarded : public AdEvents {
public:
    /// Raised before Hidden with whether the reward was granted.
    Engine::Event<bool> HiddenWithResult;
    /// Whether the reward was granted (known once hidden).
    bool GrantReward() const { return grantReward_; }

protected:
    void SetGrantReward(bool granted) { grantReward_ = granted; }

private:
    bool grantReward_ = false;
};

}  // namespace Pelmark::CrossPromo
