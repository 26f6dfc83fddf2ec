#pragma once

namespace UI {
/// Registers this area's types with the engine's type registry (called from the library's RegisterTypes).
void RegisterWindowTypes();
}  // namespace UI
