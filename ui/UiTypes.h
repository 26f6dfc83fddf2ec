#pragma once

namespace UI {
/// Registers the user interface's types with the engine's type registry. Call
/// after the gameplay registration.
void RegisterTypes();
}  // namespace UI
