/*
 * Shows one embedded advert square once remote settings, level progress and advert availability
 * allow it. Awake hides the square and reads the remote values, at once or when they become ready;
 * Show is then tried from there and from each OnEnable until it succeeds. isShown ends the
 * attempts, and currentAd lives from the showing until the advert reports its end.
 */
#include "ui/map/CrossPromo.h"

#include "core_services/Initialization/Core.h"
#include "cross_promotion/CrossPromoService.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Camera.h"
#include "game_framework/upgrades/AdvertAccess.h"
#include "gameplay/progression/WorldsConfigs.h"

namespace GamePlay::GameUI {

namespace {
// Its address, paired with this, forms the key of the subscription, so Unsubscribe removes only
// this object's listener.
const int kRemoteReadyTag = 0;
constexpr int kTextureSize = 256;
}  // namespace

void CrossPromo::Awake() {
    SceneSingleton::Awake();
    if (!IsRegisteredInstance()) return;  // a second square: its object goes
    canvasGroup = gameObject()->GetComponent<Engine::CanvasGroup>();
    if (!canvasGroup) canvasGroup = gameObject()->AddComponent<Engine::CanvasGroup>();
    canvasGroup->alpha = 0;
    canvasGroup->interactable = false;
    auto* remote = GameCore::Ads::RemoteValues::Current();
    if (remote && remote->IsReady()) {
        ReadRemoteParameters();
        return;
    }
    GameCore::Ads::RemoteValues::Ready().Add(
        Engine::Delegate<void()>::Keyed(this, &kRemoteReadyTag, [this] { ReadRemoteParameters(); }));
}

void CrossPromo::Unsubscribe() {
    GameCore::Ads::RemoteValues::Ready().RemoveKey(Engine::DelegateKey::Make(this, &kRemoteReadyTag));
}

void CrossPromo::ReadRemoteParameters() {
    // Harmless when Awake found the values ready and never subscribed.
    Unsubscribe();
    // The fields serve as defaults, so a missing remote value keeps what the object was set up
    // with.
    useCrossPromo = GameCore::Ads::RemoteValues::GetBool("ostrel_active", useCrossPromo);
    minLevelToShow = GameCore::Ads::RemoteValues::GetInt("ostrel_min_level", minLevelToShow);
    auto* policy = GameCore::Ads::RewardedVideos::Current();
    if ((policy && policy->ReviewMode()) || !useCrossPromo) {
        Engine::Object::Destroy(gameObject());
        return;
    }
    Show();
}

void CrossPromo::OnEnable() { Show(); }

void CrossPromo::Show() {
    if (isShown || !IsRegisteredInstance()) return;
    // Made once and kept when a check below returns early, so later attempts reuse it; OnDestroy
    // releases it.
    if (!renderTexture) renderTexture = Engine::RenderTexture::GetTemporary(kTextureSize, kTextureSize, 0);
    using Scenes::Flarnow::Scripts::World::WorldsConfigs;
    // With minLevelToShow at 3, level indices 0 to 2 of the first world show nothing and index 3
    // does. Later worlds skip the limit, as does a missing WorldsConfigs.
    if (auto* worlds = WorldsConfigs::Instance())
        if (worlds->CurrentWorldIndex() == 0 && worlds->CurrentLevelIndex() < minLevelToShow) return;
    using Pelmark::CrossPromo::CrossPromoService;
    using Pelmark::CrossPromo::EmbeddedSquare;
    auto service = Pelmark::Core::GetService<CrossPromoService>();
    if (!service || !service->IsAdAvailable<EmbeddedSquare>()) return;
    // Never cleared again, which limits the square to one advert in its life.
    isShown = true;
    if (auto* group = canvasGroup.Get()) {
        group->alpha = 1;
        group->interactable = true;
    }
    currentAd = service->GetAd<EmbeddedSquare>();
    Engine::RawImage* image = videoHost.Get();
    // The callback drops currentAd, after which OnPointerClick finds no advert and ignores taps.
    if (currentAd && image)
        currentAd->Show(renderTexture.Get(), image->gameObject(), [this](EmbeddedSquare&) { currentAd.reset(); });
    if (image) image->texture = renderTexture.Get();
}

void CrossPromo::OnPointerClick(Engine::PointerEventData&) {
    // The local copy keeps the advert alive during Click even if its callback resets currentAd
    // meanwhile.
    if (auto ad = currentAd) ad->Click();
}

void CrossPromo::OnDestroy() {
    if (auto* texture = renderTexture.Get()) Engine::RenderTexture::ReleaseTemporary(texture);
    renderTexture.Reset();
    Unsubscribe();
    SceneSingleton::OnDestroy();
}

}  // namespace GamePlay::GameUI
