#pragma once
// The "core.default_pp_screen" node of the framework configuration: the
// addresses of the terms of service and the privacy policy (with localized
// ones per language) and the six texts of the privacy popup. Each text is a
// translation key or the text itself.
//
// Threading: main thread only.

#include <string>
#include <vector>

#include "core_services/config/ConfigNode.h"

namespace Pelmark::Privacy {

struct LocalizedPrivacyPolicyUrls {
    std::string isoLanguageCode;  ///< two letters, lower case ("de")
    std::string privacyPolicyUrl;
    std::string termsOfServiceUrl;
};

class PrivacyPolicyViewConfigNode final : public Pelmark::Config::ConfigNode {
public:
    std::string Key() const override { return "core.default_pp_screen"; }

    std::string termsOfServiceUrl;
    std::string privacyPolicyUrl;
    std::vector<LocalizedPrivacyPolicyUrls> localizedUrls;
    int companyIndex = 0;
    bool pauseEngineWhenDisplayingPopup = true;
    std::string popupTitle = "Important Notice";
    std::string popupContent = "I confirm I have read and accept the Privacy Policy and Terms of Service.";
    std::string privacyPolicyButtonLabel = "Privacy Policy";
    std::string termsOfServiceButtonLabel = "Terms of Service";
    std::string acknowledgeButtonLabel = "Accept & Continue";
    std::string cancelMessage = "You need to accept the privacy policy first.";
};

}  // namespace Pelmark::Privacy
