#pragma once

namespace UI {

/// Registers the scroll helpers, trackers and interface effects.
void RegisterHelperTypes();

}  // namespace UI
