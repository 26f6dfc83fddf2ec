#pragma once

namespace Engine {
/// Registers the engine's own types (components, assets, enumerations) with the
/// type registry, and connects the engine's layers (the runtime as the owner of
/// objects, designer data as the reader of scene files and owner of assets). Call
/// once at start-up before any other library's types.
void RegisterTypes();
}  // namespace Engine
