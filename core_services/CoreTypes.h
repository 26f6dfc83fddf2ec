#pragma once

namespace Pelmark {
/// Registers the core services' types with the engine's type registry (after
/// Engine::RegisterTypes(), on the main thread, before worker threads start) and
/// hooks the core's static state to the runtime's reset. Safe to call again.
void RegisterCoreTypes();
}  // namespace Pelmark
