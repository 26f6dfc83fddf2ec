#pragma once
// Registration of the privacy library's types with the engine's type registry.
//
// Call RegisterPrivacyTypes() after Pelmark::RegisterServiceTypes(), and hand
// RegisterConsentServiceTypes to Pelmark::RegisterServiceTypes so that the
// consent service takes its place in the service scan:
//
//   Pelmark::RegisterCoreTypes();
//   Pelmark::RegisterServiceTypes({&Pelmark::Privacy::RegisterConsentServiceTypes});
//   Pelmark::Privacy::RegisterPrivacyTypes();
//
// Threading: main thread, before the runtime starts; safe to call again.

namespace Pelmark::Privacy {

/// The consent service, its contract and what it is built from.
void RegisterConsentServiceTypes();
/// Everything else: the stores, the views, the configuration nodes and the
/// proxy component. Calls RegisterConsentServiceTypes too (a no-op when done).
void RegisterPrivacyTypes();

}  // namespace Pelmark::Privacy
