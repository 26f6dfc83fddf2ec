#include "ui/windows/WindowTypes.h"

namespace UI {

void RegisterWindowTypes() {}

}  // namespace UI
