#pragma once
// Layout data read by layout-aware code (scroll helpers, item sizers). Values
// below 0 mean "not set". Layout is applied by whoever reads it; there is no
// automatic layout pass.

#include "engine/scene/Component.h"

namespace Engine {

class LayoutElement : public Behaviour {
public:
    bool ignoreLayout = false;
    float minWidth = -1, minHeight = -1;
    float preferredWidth = -1, preferredHeight = -1;
    float flexibleWidth = -1, flexibleHeight = -1;
    int layoutPriority = 1;
};

}  // namespace Engine
