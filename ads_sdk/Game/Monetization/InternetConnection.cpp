/*
 * Probes whether the network is reachable with one HTTP GET and drives a page that shows loading,
 * content or error to match. The probes share one client, built on first use and dropped when the
 * runtime resets. Refresh puts the page into its loading state and starts a probe as a coroutine,
 * whose answer reaches OnCompleted and then OnSuccess or OnFailed. A page inside a ScrollSnapRect
 * probes again when it becomes the current page.
 */
#include "ads_sdk/Game/Monetization/InternetConnection.h"

#include <memory>

#include "engine/core/TypeRegistry.h"
#include "engine/runtime/Runtime.h"
#include "platform/device/Device.h"
#include "platform/http/HttpClient.h"

namespace GamePlay::Monetization {

std::string InternetConnection::TestUrl = "http://connectivitycheck.gstatic.com/generate_204";

namespace {
std::unique_ptr<Platform::HttpClient>& Client() {
    static std::unique_ptr<Platform::HttpClient> client;
    return client;
}

// Builds the client on the first probe, and again on the first one after Reset. The options are
// read only at that moment. The total timeout bounds how long the page can stay in its loading
// state.
Platform::HttpClient& TheClient() {
    auto& client = Client();
    if (!client) {
        Platform::HttpClientOptions options;
        options.workers = 1;
        options.timeouts.connect = std::chrono::milliseconds(InternetConnection::kTimeoutMilliseconds);
        options.timeouts.total = std::chrono::milliseconds(InternetConnection::kTimeoutMilliseconds);
        client = std::make_unique<Platform::HttpClient>(options);
    }
    return *client;
}

// Stops the slot's previous tween first, so that two tweens do not pull the same alpha in
// different directions. With no group it only stops the old one.
void Fade(Engine::Tween& tween, Engine::CanvasGroup* group, float to) {
    if (tween) tween.Kill();
    if (group) tween = Engine::Tweens::Fade(group, to, InternetConnectionUI::kFadeSeconds).SetTarget(group);
}

void Hide(Engine::CanvasGroup* group) {
    if (!group) return;
    // Zero alpha only makes the group invisible; the two flags keep it from taking input meant for
    // what lies beneath.
    group->alpha = 0;
    group->interactable = false;
    group->blocksRaycasts = false;
}
}  // namespace

std::string InternetConnection::Address() {
    return Platform::Device::Current().ServerAddress(Platform::Device::Server::ConnectionTest, TestUrl);
}

bool InternetConnection::NoError(const Platform::HttpResponse& response) {
    // A reply counts as a connection for status 1 to 399: 204 and 302 pass, 404 and 500 do not,
    // nor does a request that got no reply.
    return !response.IsTransportFailure() && response.status > 0 && response.status < 400;
}

// The callback is taken by value so that it is kept in the coroutine's frame; a reference could
// dangle once the routine is suspended at co_await.
Engine::Routine InternetConnection::CheckInternetConnection(std::function<void(const Platform::HttpResponse&)> onComplete) {
    auto request = TheClient().SendAsync(Platform::HttpRequest::Get(Address()));
    co_await request;
    if (onComplete) onComplete(request.Result());
}

Engine::Routine InternetConnection::CheckInternetConnection(std::function<void(bool)> onComplete) {
    auto request = TheClient().SendAsync(Platform::HttpRequest::Get(Address()));
    co_await request;
    if (onComplete) onComplete(NoError(request.Result()));
}

void InternetConnection::Reset() { Client().reset(); }

// ---- page ----

void InternetConnectionUI::Awake() {
    scrollSnapRect = GetComponentInParent<GameCore::UI::ScrollSnapRect>();
    // The position among the siblings is taken as the page number: the third child has index 2 and
    // refreshes when page 2 becomes current.
    refreshOnPage = transform()->GetSiblingIndex();
    if (scrollSnapRect) scrollSnapRect->CurrentPageChanged.Add(this, &InternetConnectionUI::CurrentPageChanged);
    Refresh();
}

void InternetConnectionUI::OnDestroy() {
    if (scrollSnapRect) scrollSnapRect->CurrentPageChanged.Remove(this, &InternetConnectionUI::CurrentPageChanged);
    // A tween left running would go on writing to a group that may be gone.
    for (Engine::Tween* tween : {&loadingTween, &contentTween, &errorTween})
        if (*tween) tween->Kill();
    StopAllCoroutines();
}

void InternetConnectionUI::Refresh() {
    Hide(content.Get());
    Hide(error.Get());
    Fade(loadingTween, loading.Get(), 1);
    if (loading) {
        loading->interactable = false;
        loading->blocksRaycasts = false;
    }
    StopAllCoroutines();  // a probe still running never completes the page
    Engine::Ref<InternetConnectionUI> self(this);
    // The explicit function type picks the overload that reduces the response to a yes or no. The
    // lambda checks its reference before use, in case the page is gone when the answer comes.
    StartCoroutine(InternetConnection::CheckInternetConnection(std::function<void(bool)>([self](bool ok) {
        if (self) self->OnCompleted(ok);
    })));
}

void InternetConnectionUI::CurrentPageChanged(int page) {
    // A repeated report of the same page is ignored, so it does not restart the probe.
    if (page == currentPageIndex) return;
    currentPageIndex = page;
    if (page == refreshOnPage) Refresh();
}

void InternetConnectionUI::OnCompleted(bool isSuccess) {
    ++probesCompleted;
    if (isSuccess) OnSuccess();
    else OnFailed();
}

void InternetConnectionUI::OnSuccess() {
    Fade(loadingTween, loading.Get(), 0);
    Fade(contentTween, content.Get(), 1);
    // Input is allowed at once, without waiting for the fade to end.
    if (content) {
        content->interactable = true;
        content->blocksRaycasts = true;
    }
    // Raised last, so listeners find the content already enabled.
    success.Invoke();
}

void InternetConnectionUI::OnFailed() {
    Fade(loadingTween, loading.Get(), 0);
    Fade(errorTween, error.Get(), 1);
}

void RegisterInternetConnectionTypes() {
    using Engine::TypeRegistry;
    TypeRegistry::Class<InternetConnectionUI>("GamePlay.Monetization.InternetConnectionUI")
        .Base<Engine::MonoBehaviour>()
        .Field<&InternetConnectionUI::success>("success")
        .Field<&InternetConnectionUI::loading>("loading")
        .Field<&InternetConnectionUI::content>("content")
        .Field<&InternetConnectionUI::error>("error")
        .Method<&InternetConnectionUI::Refresh>("Refresh");
    // This handler is a plain lambda without a key, so it could not be removed and added again;
    // the flag keeps it to one when registration runs repeatedly.
    static bool hooked = false;
    if (!hooked) {
        hooked = true;
        Engine::Runtime::OnReset().Add([] { InternetConnection::Reset(); });
    }
}

}  // namespace GamePlay::Monetization
