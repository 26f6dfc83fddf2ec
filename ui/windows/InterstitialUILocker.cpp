/*
 * Keeps one advert policy for all lockers, and each locker copies its current answer into its
 * canvas group every frame.
 */
#include "ui/windows/InterstitialUILocker.h"

#include "engine/scene/GameObject.h"
#include "engine/runtime/Runtime.h"

namespace UI {
namespace {

std::shared_ptr<const IInterstitialNotice>& Registered() {
    static std::shared_ptr<const IInterstitialNotice> policy;
    static bool hooked = false;
    if (!hooked) {
        hooked = true;
        // Added once, on the first access. A reset drops the policy, so it has to be set again
        // before any locker blocks taps.
        Engine::Runtime::OnReset().Add(Engine::Delegate<void()>::Keyed(&policy, nullptr, [] { policy.reset(); }));
    }
    return policy;
}

}  // namespace

void InterstitialUILocker::SetPolicy(std::shared_ptr<const IInterstitialNotice> policy) {
    Registered() = std::move(policy);
}

const IInterstitialNotice* InterstitialUILocker::Policy() { return Registered().get(); }

void InterstitialUILocker::Awake() {
    if (!canvasGroup) canvasGroup = GetComponent<Engine::CanvasGroup>();
}

void InterstitialUILocker::Update() {
    if (!canvasGroup) return;
    const IInterstitialNotice* policy = Policy();
    canvasGroup->blocksRaycasts = policy && policy->InterstitialWillShow();
}

}  // namespace UI
