#pragma once
// Registration of the cross-promotion library's types with the engine's type
// registry. Hand RegisterCrossPromoServiceTypes to Pelmark::RegisterServiceTypes
// after the consent service's, so that the service takes its place in the scan:
//
//   Pelmark::RegisterServiceTypes({&Pelmark::Privacy::RegisterConsentServiceTypes,
//                                  &Pelmark::CrossPromo::RegisterCrossPromoServiceTypes});
//   Pelmark::CrossPromo::RegisterCrossPromoTypes();
//
// Threading: main thread, before the runtime starts; safe to call again.
namespace Pelmark::CrossPromo {

/// The service class.
void RegisterCrossPromoServiceTypes();
/// The configuration nodes, the waterfall source, the targets (calls the above).
void RegisterCrossPromoTypes();

}  // namespace Pelmark::CrossPromo
