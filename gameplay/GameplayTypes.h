#pragma once

namespace Gameplay {
/// Registers the gameplay types with the engine's type registry. Call after
/// the game framework's registration.
void RegisterTypes();
}  // namespace Gameplay
