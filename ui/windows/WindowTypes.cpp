/*
 * Enters the window area's types in the engine's type registry and connects the gameplay camera to
 * the main canvas. One function does both: it runs the registration function of each UI group,
 * registers two further types inline, then assigns the camera a callback that looks up the canvas.
 */
#include "ui/windows/WindowTypes.h"

#include "game_framework/cameras/InterfaceCameras.h"
#include "ui/windows/Buttons.h"
#include "ui/windows/CameraGui3D.h"
#include "ui/windows/Canvases.h"
#include "ui/windows/CurrencyAnimation.h"
#include "ui/windows/InterstitialUILocker.h"
#include "engine/core/TypeRegistry.h"
#include "ui/windows/LoadingScreens.h"
#include "ui/windows/Languages.h"
#include "ui/windows/RateMePopUp.h"
#include "ui/windows/Tutorials.h"
#include "ui/windows/UiAnimation.h"
#include "ui/windows/Window.h"

namespace UI {

void RegisterWindowTypes() {
    GameCore::UI::RegisterUiAnimationTypes();
    // Runs before the RateMePopUp entry below, which names Window as its base.
    GameCore::UI::RegisterWindowBaseTypes();
    GameCore::UI::RegisterLoadingScreenTypes();
    GameCore::UI::RegisterButtonTypes();
    GameCore::UI::RegisterCanvasTypes();
    GameCore::UI::RegisterCurrencyAnimationTypes();
    TutorialPopup::RegisterTutorialTypes();
    RegisterLanguageTypes();
    GameCore::Camera::RegisterCameraGui3DTypes();
    // The registry name is a dotted string separate from the C++ name, so renaming the class or a
    // member in C++ leaves the registered strings unchanged.
    Engine::TypeRegistry::Class<GamePlay::GameUI::RateMePopUp>("GamePlay.GameUI.RateMePopUp")
        .Base<GameCore::UI::Window>()
        .Field<&GamePlay::GameUI::RateMePopUp::AppLink>("AppLink")
        .Field<&GamePlay::GameUI::RateMePopUp::FakeLink>("FakeLink")
        .Method<&GamePlay::GameUI::RateMePopUp::UserClickedRate1>("UserClickedRate1")
        .Method<&GamePlay::GameUI::RateMePopUp::UserClickedRate2>("UserClickedRate2")
        .Method<&GamePlay::GameUI::RateMePopUp::UserClickedRate3>("UserClickedRate3")
        .Method<&GamePlay::GameUI::RateMePopUp::UserClickedRate4>("UserClickedRate4")
        .Method<&GamePlay::GameUI::RateMePopUp::UserClickedRate5>("UserClickedRate5")
        .Method<&GamePlay::GameUI::RateMePopUp::BackButtonClicked>("BackButtonClicked");
    Engine::TypeRegistry::Class<InterstitialUILocker>("UI.InterstitialUILocker")
        .Base<Engine::MonoBehaviour>()
        .Field<&InterstitialUILocker::canvasGroup>("canvasGroup");
    // The gameplay camera projects onto the main HUD canvas.
    GameCore::Camera::GamePlayCamera::MainCanvasRect = []() -> Engine::RectTransform* {
        // Looked up on every call rather than captured here, so registration does not need a
        // canvas to exist yet.
        GameCore::UI::MainCanvas* canvas = GameCore::UI::MainCanvas::Instance();
        // Callers get null while there is no main canvas and must check for it.
        return canvas ? canvas->RectTransform() : nullptr;
    };
}

}  // namespace UI
