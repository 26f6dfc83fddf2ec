#pragma once

namespace Engine {
/// Registers the on-screen joystick types with the engine's type registry (called from the library's RegisterTypes).
void RegisterJoystickTypes();
}  // namespace Engine
