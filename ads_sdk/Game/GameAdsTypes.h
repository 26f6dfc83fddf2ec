#pragma once
// Registration of the game's advert policy types (the "Configs/AdsConfig"
// asset and its records) and of the splash start-up with the type registry, and the reset of their static
// state with the runtime's. Main thread; safe to call again.
//
//   GamePlay::Monetization::RegisterGameAdsTypes();   // after UI::RegisterTypes()
//   ... Engine::Runtime::Start(...) ...
//   GamePlay::Monetization::InstallGameAdverts();     // see AdsConfig.h

namespace GamePlay::Monetization {
void RegisterGameAdsTypes();
}  // namespace GamePlay::Monetization
