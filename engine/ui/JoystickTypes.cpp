/*
 * Publishes the key codes, the joystick's axis options and both joystick classes to the type
 * registry under fixed names, for use in designer data. The names are string literals, so renaming
 * a C++ member does not change the name that data refers to.
 */
#include "engine/ui/JoystickTypes.h"

#include <string>
#include <utility>
#include <vector>

#include "engine/core/TypeRegistry.h"
#include "engine/input/Input.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

void RegisterJoystickTypes() {
    {  // the key codes by name, for keys chosen in designer data
        using Engine::KeyCode;
        std::vector<std::pair<std::string, KeyCode>> keys = {
            {"None", KeyCode::None}, {"Escape", KeyCode::Escape}, {"Space", KeyCode::Space},
            {"Return", KeyCode::Return}, {"Tab", KeyCode::Tab},   {"Backspace", KeyCode::Backspace},
            {"Slash", KeyCode::Slash}};
        const char* letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
        // Adding i to KeyCode::A works only while the letters are consecutive in the enum: i = 2
        // registers "C" as A + 2. The digits and function keys below rely on the same order.
        for (int i = 0; i < 26; ++i)
            keys.emplace_back(std::string(1, letters[i]), static_cast<KeyCode>(static_cast<int>(KeyCode::A) + i));
        for (int i = 0; i < 10; ++i)
            keys.emplace_back("Alpha" + std::to_string(i), static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + i));
        // The name counts from 1 but the offset from 0, so i = 11 registers "F12" as F1 + 11.
        for (int i = 0; i < 12; ++i)
            keys.emplace_back("F" + std::to_string(i + 1), static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + i));
        TypeRegistry::Enum<KeyCode>("Engine.KeyCode", keys);
    }
    using Axis = Joystick::AxisOptions;
    TypeRegistry::Enum<Axis>("Engine.Joystick.AxisOptions",
                             {{"Both", Axis::Both}, {"Horizontal", Axis::Horizontal}, {"Vertical", Axis::Vertical}});
    TypeRegistry::Class<Joystick>("Engine.Joystick").Base<MonoBehaviour>()
        .Implements<IPointerDownHandler>().Implements<IDragHandler>().Implements<IPointerUpHandler>()
        .Field<&Joystick::handleRange>("handleRange").Field<&Joystick::deadZone>("deadZone")
        .Field<&Joystick::axisOptions>("axisOptions").Field<&Joystick::snapX>("snapX")
        .Field<&Joystick::snapY>("snapY").Field<&Joystick::background>("background")
        .Field<&Joystick::handle>("handle");
    // Adds no fields; the joystick's own are registered on its base above.
    TypeRegistry::Class<FixedJoystick>("Engine.FixedJoystick").Base<Joystick>();
}

}  // namespace Engine
