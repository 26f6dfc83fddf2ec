#include "ui/helpers/HelperTypes.h"

#include "ui/helpers/FogBlink.h"
#include "ui/helpers/ScrollHelpers.h"
#include "ui/helpers/Trackers.h"
#include "ui/helpers/VisualEffects.h"

namespace UI {

void RegisterHelperTypes() {
    GameCore::UI::RegisterFogBlinkTypes();
    GameCore::UI::RegisterScrollHelperTypes();
    GameCore::UI::RegisterTrackerTypes();
    GameCore::UI::RegisterVisualEffectTypes();
}

}  // namespace UI
