#pragma once
// Connects the progression to the user interface: level loads go behind the
// generic loading window, a finished level returns through the main-menu
// switch, the new part between runs is confirmed in the reward window and
// collected crates are opened by the crate controller.

namespace UI::MainMenu {

/// Installs the loading screen, the main-menu loader, the reward presenter and
/// the crates opening of the progression (once per process, at start-up).
void InstallProgressionScreens();

}  // namespace UI::MainMenu
