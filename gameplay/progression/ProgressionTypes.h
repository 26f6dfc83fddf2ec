#pragma once

namespace Gameplay {
/// Registers this area's types with the engine's type registry (called from the library's RegisterTypes).
void RegisterProgressionTypes();
}  // namespace Gameplay
