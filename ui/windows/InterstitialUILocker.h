#pragma once
// InterstitialUILocker: a full-screen layer that swallows taps while an
// interstitial advert is about to show, so a tap in that moment cannot start
// something behind the advert. Every frame its canvas group blocks raycasts
// exactly while the advert policy says an interstitial will show.
//
// The policy lives in the advert layer above the interface; it registers itself
// here at start-up (InterstitialUILocker::SetPolicy). With none registered no
// interstitial is coming and nothing is blocked. Main thread only.

#include <memory>

#include "engine/runtime/MonoBehaviour.h"
#include "engine/ui/Canvas.h"

namespace UI {

/// What the locker asks of the game's advert policy.
class IInterstitialNotice {
public:
    virtual ~IInterstitialNotice() = default;
    /// Whether an interstitial is about to be shown.
    virtual bool InterstitialWillShow() const = 0;
};

class InterstitialUILocker : public Engine::MonoBehaviour {
public:
    Engine::Ref<Engine::CanvasGroup> canvasGroup;  ///< found on this object when not set

    /// Registers the advert policy the lockers read (null: none). The registration
    /// is cleared at every runtime reset.
    static void SetPolicy(std::shared_ptr<const IInterstitialNotice> policy);
    static const IInterstitialNotice* Policy();

    void Awake() override;
    void Update() override;
};

}  // namespace UI
