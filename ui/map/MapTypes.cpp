#include "ui/map/MapTypes.h"

namespace UI {

void RegisterMapTypes() {}

}  // namespace UI
