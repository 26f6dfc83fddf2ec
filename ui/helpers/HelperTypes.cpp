/*
 * Registers the fog blink and interface helper types with the engine's type registry and supplies
 * the hook through which the material warm-up hides its window.
 */
#include "ui/helpers/ScrollSnapRect.h"
#include "ui/helpers/HelperTypes.h"

#include "game_framework/rendering/RenderingHelpers.h"
#include "ui/helpers/FogBlink.h"
#include "ui/helpers/ScrollHelpers.h"
#include "ui/helpers/Trackers.h"
#include "ui/helpers/VisualEffects.h"
#include "ui/windows/Window.h"

namespace UI {

void RegisterHelperTypes() {
    // The material warm-up closes the loading window, a window asset of this layer.
    GameCore::Utils::MaterialBurner::HideWindow = [](Engine::ScriptableObject* window) {
        // The hook accepts any scriptable object; null or an object of another type is ignored.
        if (auto* config = dynamic_cast<GameCore::UI::WindowConfig*>(window)) config->Hide();
    };
    GameCore::UI::RegisterFogBlinkTypes();
    GameCore::UI::RegisterScrollSnapTypes();
    GameCore::UI::RegisterScrollHelperTypes();
    GameCore::UI::RegisterTrackerTypes();
    GameCore::UI::RegisterVisualEffectTypes();
}

}  // namespace UI
