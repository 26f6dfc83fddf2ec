/*
 * Presents the native privacy popup as an awaitable view and grants each state it was given once
 * the popup closes. Show puts a proxy component in place, whose NativePopupClosed raises
 * PopupClosed; the handler then releases the proxy and completes the source that Show awaits. A
 * failure or a time-out completes the same source with false and returns an error instead of
 * states. Release belongs to each of these endings, because the handler captures the view.
 */
#include "privacy/Views/PrivacyPolicyView.h"

#include <algorithm>
#include <cctype>

#include "core_services/Initialization/Core.h"
#include "core_services/Localization/ILocalizationService.h"
#include "core_services/config/Config.h"
#include "core_services/logging/Log.h"
#include "core_services/utility/NativeProxyUtility.h"
#include "platform/device/Device.h"
#include "privacy/Locale/SystemLocaleProvider.h"

namespace Pelmark::Privacy {

namespace {

constexpr const char* kMultipleScreens = "Can't show multiple consent screens at once";

/// A text of the node: its translation when the localization service has one, else the text itself.
std::string Text(const std::string& keyOrText) {
    auto localization = Core::Localization();
    std::string translated;
    if (localization && localization->TryGetString(keyOrText, translated)) return translated;
    return keyOrText;
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

}  // namespace

void PrivacyPolicyViewController::NativePopupClosed(const std::string& /*text*/) { PopupClosed.Invoke(); }

PrivacyPolicyView::PrivacyPolicyView()
    : supportedConsentTypes(ConsentType::PrivacyPolicy | ConsentType::Analytics | ConsentType::Profiling |
                            ConsentType::Over16YearsOld) {}

PrivacyPolicyView::~PrivacyPolicyView() {
    // Release resets controller_, so a view whose popup has already ended does not remove the
    // proxy a second time.
    if (controller_) Release();
}

std::pair<std::string, std::string> PrivacyPolicyView::ChooseUrls(const PrivacyPolicyViewConfigNode& node,
                                                                  const std::string& isoLanguage) {
    // Only the requested language is folded to lower case, so configured codes must already be in
    // lower case. The invariant culture's "iv" falls through to the node's own addresses unless an
    // entry carries that code.
    std::string language = Lower(isoLanguage);
    for (const auto& entry : node.localizedUrls)
        if (entry.isoLanguageCode == language) return {entry.termsOfServiceUrl, entry.privacyPolicyUrl};
    return {node.termsOfServiceUrl, node.privacyPolicyUrl};
}

void PrivacyPolicyView::Release() {
    // The key must equal the one used in Show. The component may already be gone, in which case
    // only the removal by name below is left to do.
    if (auto* controller = controller_.Get()) controller->PopupClosed.RemoveKey(Engine::DelegateKey::Make(this, this));
    controller_.Reset();
    Native::NativeProxyUtility::RemoveNativeProxy<PrivacyPolicyViewController>(ProxyObjectName);
}

Engine::Task<ConsentViewResult> PrivacyPolicyView::Show(std::vector<ConsentState> states) {
    // An expired pointer or a completed source means that no popup is open. Otherwise the second
    // call gets an error and the open popup is left alone.
    if (auto open = taskCompletionSource.lock(); open && !open->IsCompleted())
        co_return ConsentViewResult(std::string(kMultipleScreens));
    auto closed = std::make_shared<Engine::TaskCompletionSource<bool>>();
    taskCompletionSource = closed;
    std::weak_ptr<int> alive = alive_;
    controller_ = Native::NativeProxyUtility::GetOrAddNativeProxy<PrivacyPolicyViewController>(ProxyObjectName);
    // Subscribing before the popup is shown means that even an immediate close finds its handler.
    if (auto* controller = controller_.Get())
        controller->PopupClosed.Add(Engine::Delegate<void()>::Keyed(this, this, [this, closed] {
            auto completion = closed;  // Release drops this handler
            // Releasing before completing takes the proxy away before the waiting Show can go on,
            // and nothing after the completion touches the view.
            Release();
            completion->TrySetResult(true);  // a second close is ignored
        }));

    auto config = Core::Config();
    auto node = config ? config->GetDeserializedPropertyTree<PrivacyPolicyViewConfigNode>("core.default_pp_screen")
                       : nullptr;
    if (!node) node = std::make_shared<PrivacyPolicyViewConfigNode>();
    auto [termsUrl, privacyUrl] = ChooseUrls(*node, SystemLocaleProvider::CultureInfo().TwoLetterISOLanguageName);

    ::Platform::PrivacyPopupTexts texts{Text(node->popupTitle),
                                        Text(node->popupContent),
                                        Text(node->termsOfServiceButtonLabel),
                                        Text(node->privacyPolicyButtonLabel),
                                        Text(node->acknowledgeButtonLabel),
                                        termsUrl,
                                        privacyUrl,
                                        Text(node->cancelMessage)};
    try {
        auto& popup = ::Platform::Device::Current().privacyPopup();
        popup.Configure(node->pauseEngineWhenDisplayingPopup);
        popup.Show(texts);
    } catch (const std::exception& error) {
        // The handler and the proxy were installed before the popup was tried, so they have to be
        // undone here.
        Release();
        closed->TrySetResult(false);
        Log::ErrorFormat("{0} could not show the privacy popup: {1}", "PrivacyPolicyView", error.what());
        co_return ConsentViewResult("The privacy popup could not be shown: " + std::string(error.what()));
    }

    // When the popup has closed earlier, this later attempt finds the source completed and changes
    // nothing.
    Engine::Delay(kCloseTimeoutSeconds, true).ContinueWith([closed] { closed->TrySetResult(false); });
    Engine::Task<bool> answer = closed->GetTask();
    // From here the close handler and the time-out keep the source, not the suspended Show.
    closed.reset();
    bool answered = co_await answer;
    // Must come before any use of a member. The destructor removes the close handler, so a view
    // destroyed with its popup open gets here through the time-out, and this check keeps Release
    // from running on a dead object.
    if (alive.expired()) co_return ConsentViewResult(std::string("The privacy popup view was destroyed."));
    if (!answered) {
        Release();
        Log::WarningFormat("{0} the privacy popup did not close within {1} s; nothing was granted.", "PrivacyPolicyView",
                           kCloseTimeoutSeconds);
        co_return ConsentViewResult(std::string("The privacy popup did not close in time."));
    }
    // The same states go back with only their status overwritten; an empty list comes back empty.
    for (auto& state : states) state.ConsentStatus = ConsentStatus::Granted;
    co_return ConsentViewResult(std::move(states));
}

}  // namespace Pelmark::Privacy
