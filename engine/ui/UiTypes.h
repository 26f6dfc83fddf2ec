#pragma once

namespace Engine {
/// Registers this area's types with the engine's type registry (called from the library's RegisterTypes).
void RegisterUiTypes();
}  // namespace Engine
