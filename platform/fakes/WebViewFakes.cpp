/*
 * Simulates three kinds of advert web view by checking files on disk and sending the events a real
 * view would report. Each show call goes through Begin, which yields the script for that call,
 * then loads the page at once, while the outcome is applied later in a callback. Banners and
 * interstitials answer by named messages to kReceiver, rewarded adverts through the listener
 * passed to the show. The advert's id ties the steps together: delayed work captures it and, where
 * state may have moved on, compares it with currentId first.
 */
#include "platform/fakes/WebViewFakes.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace Platform {

// Each early return leaves ok false, so a caller needs to test only that flag. assetPath may
// already be filled in on such a return, while html stays empty.
WebViewPage LoadWebViewPage(const std::string& htmlPath, const std::string& displayContent) {
    WebViewPage page;
    // With exceptions turned off, malformed JSON gives a discarded value that is not an object, so
    // it ends as a missing asset path instead of a throw.
    auto content = nlohmann::json::parse(displayContent, nullptr, false);
    if (content.is_object() && content.contains("$asset_path_0$") && content["$asset_path_0$"].is_string())
        page.assetPath = content["$asset_path_0$"].get<std::string>();
    // The error_code overloads keep is_regular_file from throwing, for example on a path that
    // cannot be read.
    std::error_code ec;
    if (htmlPath.empty() || page.assetPath.empty() || !std::filesystem::is_regular_file(htmlPath, ec) ||
        !std::filesystem::is_regular_file(page.assetPath, ec))
        return page;
    std::ifstream in(htmlPath, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    page.html = text.str();
    const std::string marker = "$asset_path_0$";
    // The search resumes behind the inserted path: a marker found at 10 and replaced by a
    // 5-character path continues at 15. A path that itself contained the marker would otherwise be
    // replaced without end.
    for (size_t at = page.html.find(marker); at != std::string::npos; at = page.html.find(marker, at + page.assetPath.size()))
        page.html.replace(at, marker.size(), page.assetPath);
    page.ok = true;
    return page;
}

// ---- banner ----

FakeWebViewBanner::FakeWebViewBanner(FakeContext context) : FakeNative(context, "WebViewBanner") {}

void FakeWebViewBanner::ShowBanner(const std::string& id, const std::string& htmlPath, const std::string& displayContent) {
    Script script = Begin("ShowBanner", {id, htmlPath, displayContent});
    std::string previous = currentId;
    // Only a different id counts as overriding; showing the same id again sends no such message.
    // This goes out before the new banner's outcome is known.
    if (!previous.empty() && previous != id) SendMessage(kReceiver, "OnBannerOverriden", previous);
    currentId = id;
    WebViewPage loaded = LoadWebViewPage(htmlPath, displayContent);
    RespondWithMessage(
        script, kReceiver,
        [id, loaded](bool success) {
            return Message{success && loaded.ok ? "OnBannerShown" : "OnBannerFailedToShow", id};
        },
        [this, id, loaded](bool success) {
            // Another show or an unload may have changed currentId before this runs; the late
            // outcome must not overwrite the page and visibility of the newer state.
            if (currentId != id) return;
            page = loaded;
            visible = success && loaded.ok;
        });
}

// currentId is kept, so a hidden banner can still be unloaded and reported by its id.
void FakeWebViewBanner::HideBanner() {
    Begin("HideBanner", nlohmann::json::array());
    visible = false;
}

void FakeWebViewBanner::UnloadBanner() {
    Begin("UnloadBanner", nlohmann::json::array());
    // The id is taken and cleared in one step, so a second unload finds none and sends nothing.
    std::string id = std::exchange(currentId, std::string());
    visible = false;
    if (!id.empty()) SendMessage(kReceiver, "OnBannerUnloaded", id);
}

void FakeWebViewBanner::Tap() {
    // A hidden or failed banner keeps its id, hence the separate visible test.
    if (visible && !currentId.empty()) SendMessage(kReceiver, "OnBannerClicked", currentId);
}

// ---- interstitial ----

FakeWebViewInterstitial::FakeWebViewInterstitial(FakeContext context) : FakeNative(context, "WebViewInterstitial") {}

void FakeWebViewInterstitial::ShowInterstitial(const std::string& id, const std::string& htmlPath,
                                               const std::string& displayContent) {
    Script script = Begin("ShowInterstitial", {id, htmlPath, displayContent});
    WebViewPage loaded = LoadWebViewPage(htmlPath, displayContent);
    RespondWithMessage(
        script, kReceiver,
        [id, loaded](bool success) { return Message{success && loaded.ok ? "OnAdShown" : "OnAdFailedToShow", id}; },
        [this, id, loaded](bool success) {
            // A failed show leaves an advert already on screen untouched, with its id and page.
            if (!(success && loaded.ok)) return;
            currentId = id;
            page = loaded;
            if (autoCloseFrames > 0)
                After(autoCloseFrames, [this, id] {
                    // The advert may have been closed or replaced while the frames ran down; the
                    // timer then does nothing.
                    if (currentId == id) Close();
                });
        });
}

void FakeWebViewInterstitial::Tap() {
    if (!currentId.empty()) SendMessage(kReceiver, "OnAdClicked", currentId);
}

void FakeWebViewInterstitial::Close() {
    std::string id = std::exchange(currentId, std::string());
    if (!id.empty()) SendMessage(kReceiver, "OnAdHidden", id);
}

// ---- rewarded ----

FakeWebViewRewarded::FakeWebViewRewarded(FakeContext context) : FakeNative(context, "WebViewRewarded") {}

void FakeWebViewRewarded::ShowRewarded(const std::string& id, const std::string& htmlPath,
                                       const std::string& displayContent,
                                       std::shared_ptr<IWebViewAdEventListener> listener) {
    Script script = Begin("ShowRewarded", {id, htmlPath, displayContent});
    WebViewPage loaded = LoadWebViewPage(htmlPath, displayContent);
    Respond(script, [this, id, loaded, listener](bool success) {
        bool ok = success && loaded.ok;
        listener_ = listener;
        // The override replaces the text only: with shownData "maybe", a failed show still reports
        // "maybe" but leaves currentId unset.
        std::string data = shownData.empty() ? (ok ? "true" : "false") : shownData;
        if (ok) {
            currentId = id;
            page = loaded;
        }
        auto call = [listener, id, data] {
            if (listener) listener->OnAdEventReceived(id, "shown", data);
        };
        // The join waits for the listener to return, so it runs on another thread but never at the
        // same time as the code below.
        if (foreignThread) std::thread(call).join();
        else call();
        if (!ok) {
            listener_.reset();
            return;
        }
        if (autoCloseFrames > 0)
            After(autoCloseFrames, [this, id] {
                if (currentId == id) Close(autoCloseGrants);
            });
    });
}

void FakeWebViewRewarded::Tap() {
    if (!currentId.empty()) Report("click", "", 1);
}

void FakeWebViewRewarded::Close(bool grantReward) {
    if (currentId.empty()) return;
    Report("hidden", grantReward ? "true" : "false", 1);
}

// Copies the id and listener before clearing them, since the event goes out only after the given
// frames, when the members may be empty or belong to another advert. Clearing at once on "hidden"
// also means a second Close, or a Tap after it, reports nothing.
void FakeWebViewRewarded::Report(const std::string& eventId, const std::string& data, int frames) {
    std::string id = currentId;
    auto listener = listener_;
    bool hidden = eventId == "hidden";
    if (hidden) {
        currentId.clear();
        listener_.reset();
    }
    bool otherThread = foreignThread;
    After(frames, [listener, id, eventId, data, otherThread] {
        auto call = [listener, id, eventId, data] {
            if (listener) listener->OnAdEventReceived(id, eventId, data);
        };
        if (otherThread) std::thread(call).join();
        else call();
    });
}

}  // namespace Platform
