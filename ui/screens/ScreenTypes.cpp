#include "ui/screens/ScreenTypes.h"

namespace UI {

void RegisterScreenTypes() {}

}  // namespace UI
