#pragma once
namespace GameCore {
/// Registers this area's types with the engine's type registry (called from the library's RegisterTypes).
void RegisterUpgradeTypes();
}  // namespace GameCore
