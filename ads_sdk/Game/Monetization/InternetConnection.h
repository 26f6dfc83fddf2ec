#pragma once
// The internet connection check of pages that need the network.
//
// InternetConnection probes the connection with one GET of TestUrl (the device
// profile's "servers.connectionTest" when it sets one) and reports whether it
// ended without an error: an answer came and its status is below 400.
// InternetConnectionUI sits on one page of a paged snap scroll view
// (GameCore::UI::ScrollSnapRect): it shows its loading panel, probes, then
// fades to its content (and raises `success`) or to its error panel, and probes
// again whenever its page becomes the current one. A refresh cancels a probe
// still running: only the newest one completes the page.
//
// Threading: main thread; the request runs on the HTTP client's workers and
// completes on the main thread.

#include <functional>
#include <string>

#include "engine/data/DesignerEvent.h"
#include "engine/runtime/MonoBehaviour.h"
#include "engine/runtime/Routine.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "platform/http/HttpTypes.h"
#include "ui/helpers/ScrollSnapRect.h"

namespace GamePlay::Monetization {

class InternetConnection {
public:
    /// The probe address (configuration): a well-known site answering plain HTTP.
    static std::string TestUrl;
    /// The longest probe (connect and total).
    static constexpr int kTimeoutMilliseconds = 10'000;

    /// The address probed: the device profile's connection-test server, else TestUrl.
    static std::string Address();
    /// Requests the address; `onComplete(true)` when the request reported no error.
    static Engine::Routine CheckInternetConnection(std::function<void(bool)> onComplete);
    /// As above, with the finished request itself.
    static Engine::Routine CheckInternetConnection(std::function<void(const Platform::HttpResponse&)> onComplete);
    /// No error: an answer came with a status below 400.
    static bool NoError(const Platform::HttpResponse& response);
    /// Ends the probes' HTTP client (the runtime's reset does it).
    static void Reset();
};

class InternetConnectionUI : public Engine::MonoBehaviour {
public:
    static constexpr float kFadeSeconds = 0.5f;

    Engine::DesignerEvent success;
    int refreshOnPage = 0;
    Engine::Ref<Engine::CanvasGroup> loading, content, error;
    Engine::Tween loadingTween, contentTween, errorTween;
    Engine::Ref<GameCore::UI::ScrollSnapRect> scrollSnapRect;
    int currentPageIndex = 0;

    void Awake() override;
    void OnDestroy() override;

    /// Hides content and error, fades the loading panel in and probes afresh.
    void Refresh();
    void CurrentPageChanged(int page);
    void OnCompleted(bool isSuccess);
    /// Number of probes finished for this page (tests, diagnostics).
    int ProbesCompleted() const { return probesCompleted; }

protected:
    virtual void OnSuccess();
    virtual void OnFailed();

private:
    int probesCompleted = 0;
};

void RegisterInternetConnectionTypes();

}  // namespace GamePlay::Monetization
