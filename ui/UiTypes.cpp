/*
 * Registers the interface's types by calling the registration of its four areas in turn.
 */
#include "ui/UiTypes.h"

#include "ui/helpers/HelperTypes.h"
#include "ui/map/MapTypes.h"
#include "ui/screens/ScreenTypes.h"
#include "ui/windows/WindowTypes.h"

namespace UI {

void RegisterTypes() {
    RegisterWindowTypes();
    RegisterScreenTypes();
    RegisterMapTypes();
    RegisterHelperTypes();
}

}  // namespace UI
