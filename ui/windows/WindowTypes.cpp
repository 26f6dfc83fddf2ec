#include "ui/windows/WindowTypes.h"

#include "game_framework/cameras/InterfaceCameras.h"
#include "ui/windows/Buttons.h"
#include "ui/windows/CameraGui3D.h"
#include "ui/windows/Canvases.h"
#include "ui/windows/InterstitialUILocker.h"
#include "engine/core/TypeRegistry.h"
#include "ui/windows/LoadingScreens.h"
#include "ui/windows/UiAnimation.h"
#include "ui/windows/Window.h"

namespace UI {

void RegisterWindowTypes() {
    GameCore::UI::RegisterUiAnimationTypes();
    GameCore::UI::RegisterWindowBaseTypes();
    GameCore::UI::RegisterLoadingScreenTypes();
    GameCore::UI::RegisterButtonTypes();
    GameCore::UI::RegisterCanvasTypes();
    GameCore::Camera::RegisterCameraGui3DTypes();
    Engine::TypeRegistry::Class<InterstitialUILocker>("UI.InterstitialUILocker")
        .Base<Engine::MonoBehaviour>()
        .Field<&InterstitialUILocker::canvasGroup>("canvasGroup");
    // The gameplay camera projects onto the main HUD canvas.
    GameCore::Camera::GamePlayCamera::MainCanvasRect = []() -> Engine::RectTransform* {
        GameCore::UI::MainCanvas* canvas = GameCore::UI::MainCanvas::Instance();
        return canvas ? canvas->RectTransform() : nullptr;
    };
}

}  // namespace UI
