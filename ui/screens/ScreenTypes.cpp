/*
 * Gathers the registration of the game-over, assembly, flight HUD and reward button types into one
 * call for startup code.
 */
#include "ui/screens/ScreenTypes.h"

#include "ui/screens/AssemblyView.h"
#include "ui/screens/FlightHud.h"
#include "ui/screens/GameOverView.h"
#include "ui/screens/RewardButtons.h"

namespace UI {

void RegisterScreenTypes() {
    RegisterGameOverViewTypes();
    AssemblyView::RegisterAssemblyViewTypes();
    RegisterFlightHudTypes();
    RegisterRewardButtonTypes();
}

}  // namespace UI
