#pragma once
// Registration of the SDK layer's types with the engine's type registry.
//
//   Pelmark::RegisterServiceTypes({&Pelmark::Privacy::RegisterConsentServiceTypes, ...,
//                                  &Tollane::Quilbo::RegisterSdkServiceTypes});
//   Tollane::Quilbo::RegisterSdkTypes();
//
// RegisterSdkServiceTypes registers the crash-report and push-message services
// (handed over last, so that they start after the consent and cross-promotion
// services); RegisterSdkTypes the components that receive native messages, and hooks the SDK's static state to
// the runtime's reset. Main thread; safe to call again.

namespace Tollane::Quilbo {
void RegisterSdkServiceTypes();
void RegisterSdkTypes();
}  // namespace Tollane::Quilbo
