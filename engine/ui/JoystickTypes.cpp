#include "engine/ui/JoystickTypes.h"

#include "engine/core/TypeRegistry.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

void RegisterJoystickTypes() {
    using Axis = Joystick::AxisOptions;
    TypeRegistry::Enum<Axis>("Engine.Joystick.AxisOptions",
                             {{"Both", Axis::Both}, {"Horizontal", Axis::Horizontal}, {"Vertical", Axis::Vertical}});
    TypeRegistry::Class<Joystick>("Engine.Joystick").Base<MonoBehaviour>()
        .Implements<IPointerDownHandler>().Implements<IDragHandler>().Implements<IPointerUpHandler>()
        .Field<&Joystick::handleRange>("handleRange").Field<&Joystick::deadZone>("deadZone")
        .Field<&Joystick::axisOptions>("axisOptions").Field<&Joystick::snapX>("snapX")
        .Field<&Joystick::snapY>("snapY").Field<&Joystick::background>("background")
        .Field<&Joystick::handle>("handle");
    TypeRegistry::Class<FixedJoystick>("Engine.FixedJoystick").Base<Joystick>();
}

}  // namespace Engine
