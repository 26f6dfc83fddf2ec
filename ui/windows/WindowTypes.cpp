#include "ui/windows/WindowTypes.h"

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
}

}  // namespace UI
