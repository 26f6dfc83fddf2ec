#pragma once

namespace Engine {
/// Registers the engine's own types (components, assets, enumerations) with the
/// type registry. Call once at start-up before any other library's types.
void RegisterTypes();
}  // namespace Engine
