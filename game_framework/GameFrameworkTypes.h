#pragma once

namespace GameCore {
/// Registers the game framework's types with the engine's type registry. Call
/// after Engine::RegisterTypes() (and the core services' registration).
void RegisterTypes();
}  // namespace GameCore
