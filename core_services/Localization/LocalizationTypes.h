#pragma once
// Registers the localization components and records for designer data
// (called by Pelmark::RegisterServiceTypes; safe to call again).

namespace Pelmark::Localization {

void RegisterLocalizationTypes();

}  // namespace Pelmark::Localization
