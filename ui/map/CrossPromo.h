#pragma once
// The cross-promotion square on the main screen: plays the cross-promotion
// service's embedded square (a promoted app's clip) into a 256 x 256 render
// texture that a raw image shows; a tap sends the click to the advert, which
// then acts by its configured click behaviour (usually the store page).
//
// It starts transparent and not interactable. Remote configuration can switch
// it off ("ostrel_active" false destroys its object, as does the review-mode
// version) or hold it back in the first world below "ostrel_min_level". It
// shows at most one advert in its life: once that advert hid, the square keeps
// its last frame and takes no taps. With no creative ready it stays hidden and
// tries again each time it is enabled.
//
// Threading: main thread. Lifetime: a scene singleton; the render texture goes
// back to the engine when the square is destroyed.
#include <memory>

#include "cross_promotion/Ads.h"
#include "engine/runtime/MonoBehaviour.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "game_framework/toolbox/Singletons.h"

namespace GamePlay::GameUI {

class CrossPromo : public GameCore::Utils::Singletons::SceneSingleton<CrossPromo>, public Engine::IPointerClickHandler {
public:
    /// In the first world, levels with a lower index show no square (remote "ostrel_min_level").
    int minLevelToShow = 0;
    /// Remote "ostrel_active".
    bool useCrossPromo = true;
    /// Displays the render texture; its object carries the advert's video player.
    Engine::Ref<Engine::RawImage> videoHost;

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;
    void OnPointerClick(Engine::PointerEventData& e) override;
    void Show();

    const std::shared_ptr<Pelmark::CrossPromo::EmbeddedSquare>& CurrentAd() const { return currentAd; }
    bool IsShown() const { return isShown; }
    Engine::RenderTexture* Texture() const { return renderTexture.Get(); }

private:
    void ReadRemoteParameters();
    void Unsubscribe();

    std::shared_ptr<Pelmark::CrossPromo::EmbeddedSquare> currentAd;
    Engine::Ref<Engine::RenderTexture> renderTexture;
    Engine::Ref<Engine::CanvasGroup> canvasGroup;
    bool isShown = false;
};

}  // namespace GamePlay::GameUI
