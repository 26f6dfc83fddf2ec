#pragma once
// PrivacyPolicyView: the consent view for the privacy policy, analytics,
// profiling and age. It shows the native terms-and-privacy popup and, when the
// popup closes, answers Granted for every state it was shown (the popup's only
// way out is the player's acceptance).
//
// The close message comes through the proxy object "core_default_pp_tos_view".
// A popup that cannot be shown, or that has not closed after
// kCloseTimeoutSeconds of real time, ends the view with an error (nothing is
// granted then).
//
// Threading: main thread. Lifetime: the consent service makes one per ask and
// holds it until Show completes. The open popup's completion is owned by its
// close handler and its time-out, not by the view, so that a runtime reset
// with the popup open releases everything.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "privacy/ConsentTypes.h"
#include "privacy/Views/PrivacyPolicyViewConfigNode.h"
#include "privacy/Views/PrivacyPolicyViewController.h"

namespace Pelmark::Privacy {

class PrivacyPolicyView final : public IConsentView {
public:
    static constexpr const char* ProxyObjectName = "core_default_pp_tos_view";
    static constexpr double kCloseTimeoutSeconds = 600;  ///< real seconds the popup may stay open, > 0

    PrivacyPolicyView();
    ~PrivacyPolicyView() override;
    PrivacyPolicyView(const PrivacyPolicyView&) = delete;
    PrivacyPolicyView& operator=(const PrivacyPolicyView&) = delete;

    ConsentType SupportedConsentTypes() const override { return supportedConsentTypes; }
    Engine::Task<ConsentViewResult> Show(std::vector<ConsentState> states) override;

    /// The terms and policy addresses for a culture's two-letter language: the
    /// first localized entry of exactly that language, else the node's own.
    static std::pair<std::string, std::string> ChooseUrls(const PrivacyPolicyViewConfigNode& node,
                                                          const std::string& isoLanguage);

private:
    void Release();

    ConsentType supportedConsentTypes;
    /// The completion of the open popup (expired or completed when none is open).
    std::weak_ptr<Engine::TaskCompletionSource<bool>> taskCompletionSource;
    Engine::Ref<PrivacyPolicyViewController> controller_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace Pelmark::Privacy
