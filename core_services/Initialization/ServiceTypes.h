#pragma once

namespace Pelmark {
/// Registers the service facade's, the main-thread host's and localization's
/// types with the engine's type registry, in the fixed order the service scan
/// depends on, and hooks their static state to the runtime's reset. Call it
/// after RegisterCoreTypes(), on the main thread; safe to call again.
void RegisterServiceTypes();
}  // namespace Pelmark
