#pragma once

#include <vector>

namespace Pelmark {
/// Registers the service facade's, the main-thread host's and localization's
/// types with the engine's type registry, in the fixed order the service scan
/// depends on, and hooks their static state to the runtime's reset. Call it
/// after RegisterCoreTypes(), on the main thread; safe to call again (the order
/// of the first call stays).
///
/// `scannedServices` register the service classes of the layers above that the
/// type scan finds without a configured contract (the consent service, ...):
/// they run where those classes belong in the scan, before the core's own
/// stand-ins (push messages, crash reports), so that the start order on ties is
/// the framework's:
///
///   Pelmark::RegisterServiceTypes({&Pelmark::Privacy::RegisterConsentServiceTypes,
///                                  &Pelmark::CrossPromo::RegisterCrossPromoServiceTypes});
void RegisterServiceTypes(const std::vector<void (*)()>& scannedServices = {});
}  // namespace Pelmark
