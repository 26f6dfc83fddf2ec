#pragma once
// The "consent" node of the framework configuration: which view asks for which
// consent type, the view that manages every consent, and the status store.
//
//   "consent": {
//     "consentTypeViewConfigurations": [
//       { "consentType": "PrivacyPolicy", "consentViewTypeName": "Pelmark.Privacy.PrivacyPolicyView",
//         "askForConsentAutomatically": true }, ...],
//     "consentManagementViewTypeName": "",
//     "consentStatusDataTypeName": "Pelmark.Privacy.Data.PreferencesConsentStatusData"
//   }
//
// A consent type is read as one flag name or its number; entries naming the same
// view type add their types to that view.
// Threading: main thread only.

#include <string>
#include <vector>

#include "core_services/config/ConfigNode.h"
#include "privacy/ConsentTypes.h"

namespace Pelmark::Privacy::Configuration {

struct ConsentTypeViewConfiguration {
    ConsentType consentType = ConsentType::None;
    /// Full name of a registered type implementing IConsentView.
    std::string consentViewTypeName;
    /// Whether the service's start asks this type when its status is Unknown.
    bool askForConsentAutomatically = false;
};

class ConsentConfigNode final : public Pelmark::Config::ConfigNode {
public:
    std::string Key() const override { return "consent"; }

    /// A missing list means no views (the automatic ask then tries every Unknown type).
    std::vector<ConsentTypeViewConfiguration> consentTypeViewConfigurations;
    std::string consentManagementViewTypeName;
    std::string consentStatusDataTypeName;
    bool maskAdvertisingIdentifierValueWhenNotRequired = true;
};

}  // namespace Pelmark::Privacy::Configuration
