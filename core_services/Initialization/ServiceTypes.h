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
/// stand-ins, in the order given, so that the start order on ties is the
/// framework's. The push-message and crash-report services are the SDK layer's
/// and come last (or, without the SDK layer, the stand-ins below):
///
///   Pelmark::RegisterServiceTypes({&Pelmark::Privacy::RegisterConsentServiceTypes,
///                                  &Pelmark::CrossPromo::RegisterCrossPromoServiceTypes,
///                                  &Tollane::Quilbo::RegisterSdkServiceTypes});
void RegisterServiceTypes(const std::vector<void (*)()>& scannedServices = {});

/// Registers stand-ins of the push-message and crash-report services that only
/// start and stop, under the SDK services' names (for programs and tests
/// without the SDK layer). Hand it to RegisterServiceTypes, last.
void RegisterPlaceholderNativeServices();
}  // namespace Pelmark
