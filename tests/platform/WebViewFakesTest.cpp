/*
 * Drives the banner, interstitial and rewarded web views through h.device() and checks what game
 * code hears back. Banner and interstitial events arrive as method calls on a Receiver attached to
 * a game object named by the interface's kReceiver, while rewarded events go to the listener
 * passed with the call. The fixture writes a page and an asset, and the content JSON maps the
 * page's placeholder to the asset's path. A show request is followed by h.Step, which runs the
 * frames in which events arrive, and h.fakes() plays the user by tapping, closing or scripting the
 * outcome.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <mutex>
#include <thread>

#include "Receivers.h"
#include "engine/scene/GameObject.h"
#include "platform/testing/PlatformHarness.h"

namespace {

using namespace Platform;
using PlatformTests::Receiver;
using Names = std::vector<std::string>;

class WebViews : public ::testing::Test {
protected:
    PlatformHarness h;
    std::string html, asset, content;
    void SetUp() override {
        html = (h.world().tempDir() / "page.html").string();
        asset = (h.world().tempDir() / "clip.mp4").string();
        // The temporary stream closes at the end of the statement, so the page is fully on disk
        // before a test shows it.
        std::ofstream(html) << "<video src=\"$asset_path_0$\"></video>";
        std::ofstream(asset) << "mp4";
        content = nlohmann::json{{"$asset_path_0$", asset}}.dump();
    }
    Receiver* Object(const std::string& name) { return Engine::GameObject::Create(name)->AddComponent<Receiver>(); }
};

TEST_F(WebViews, BannerShowsWithItsFilesFailsWithoutThemAndReportsOverrideAndUnload) {
    Receiver* banners = Object(IWebViewBanner::kReceiver);
    auto& banner = h.device().webViewBanner();
    banner.ShowBanner("ad1", html, content);
    h.Step(3);
    EXPECT_EQ(h.fakes().webViewBanner.page.html, "<video src=\"" + asset + "\"></video>");
    // The first banner is still up, so this show overrides it, and then fails because its asset
    // path names no file.
    banner.ShowBanner("ad2", html, nlohmann::json{{"$asset_path_0$", asset + ".missing"}}.dump());
    h.Step(3);
    h.fakes().webViewBanner.Tap();  // a failed banner is not on screen: no click
    banner.UnloadBanner();
    h.Step(3);
    EXPECT_EQ(banners->Methods(),
              (Names{"OnBannerShown", "OnBannerOverriden", "OnBannerFailedToShow", "OnBannerUnloaded"}));
    // The override carries the id of the banner being replaced, and the later unload the id of the
    // failed one.
    EXPECT_EQ(banners->got[1].argument, "ad1");
    EXPECT_EQ(banners->got[3].argument, "ad2");
}

TEST_F(WebViews, InterstitialShowsThenClosesByItselfHeadless) {
    Receiver* interstitials = Object(IWebViewInterstitial::kReceiver);
    h.device().webViewInterstitial().ShowInterstitial("ad", html, content);
    h.Step(3);
    h.fakes().webViewInterstitial.Tap();
    // Nothing here calls Close, so OnAdHidden can only come from the fake closing itself within
    // these frames.
    h.Step(100);
    EXPECT_EQ(interstitials->Methods(), (Names{"OnAdShown", "OnAdClicked", "OnAdHidden"}));
}

/// Records listener calls and the threads they came on.
class Listener final : public IWebViewAdEventListener {
public:
    std::mutex mutex;
    std::vector<std::string> events;
    std::vector<std::thread::id> threads;
    void OnAdEventReceived(const std::string& id, const std::string& eventId, const std::string& data) override {
        // The fake can be told to call from a thread other than the test's, so both lists change
        // under the lock.
        std::lock_guard lock(mutex);
        // Empty data leaves a trailing space, as in "r1 click ".
        events.push_back(id + " " + eventId + " " + data);
        threads.push_back(std::this_thread::get_id());
    }
};

TEST_F(WebViews, RewardedReportsShownAndHiddenWithTheRewardToItsListener) {
    auto listener = std::make_shared<Listener>();
    auto& fake = h.fakes().webViewRewarded;
    // Leaves the closing to Close(false) below, whose argument becomes the data of the hidden
    // event.
    fake.autoCloseFrames = 0;
    h.device().webViewRewarded().ShowRewarded("r1", html, content, listener);
    EXPECT_TRUE(listener->events.empty());
    h.Step(3);
    fake.Tap();
    fake.Close(false);
    h.Step(2);
    EXPECT_EQ(listener->events, (Names{"r1 shown true", "r1 click ", "r1 hidden false"}));

    h.device().webViewRewarded().ShowRewarded("r2", "/no/such/page.html", content, listener);
    h.Step(3);
    EXPECT_EQ(listener->events.back(), "r2 shown false");
}

TEST_F(WebViews, RewardedListenerOnAForeignThreadWithOddData) {
    auto listener = std::make_shared<Listener>();
    auto& fake = h.fakes().webViewRewarded;
    fake.foreignThread = true;
    fake.shownData = " True ";
    h.device().webViewRewarded().ShowRewarded("r", html, content, listener);
    h.Step(3);
    // The data arrives untrimmed: the separator plus the leading space of " True " gives two
    // spaces. The assertion also guards the threads[0] access below.
    ASSERT_EQ(listener->events, Names{"r shown  True "});
    EXPECT_NE(listener->threads[0], std::this_thread::get_id());
}

struct PromoOutcomeCase {
    const char* outcome;
    Names events;  ///< what the listener hears from a headless show
};

TEST_F(WebViews, TheProfileScriptsHowAHeadlessRewardedVideoEnds) {
    for (const auto& c : std::vector<PromoOutcomeCase>{{"rewarded", {"r shown true", "r hidden true"}},
                                                       {"cancelled", {"r shown true", "r hidden false"}},
                                                       {"failed", {"r shown false"}}}) {
        SCOPED_TRACE(c.outcome);
        std::string error;
        auto profile = DeviceProfile::Parse(
            std::string(R"({"adverts": {"crossPromotionRewarded": {"outcome": ")") + c.outcome + "\"}}}", "p.json",
            error);
        ASSERT_TRUE(profile) << error;
        h.Restart(*profile);
        auto listener = std::make_shared<Listener>();
        h.device().webViewRewarded().ShowRewarded("r", html, content, listener);
        h.Step(120);  // the headless player closes it after a second
        EXPECT_EQ(listener->events, c.events);
        // However the show ended, failure included, no id may stay current.
        EXPECT_TRUE(h.fakes().webViewRewarded.currentId.empty());
    }
    std::string error;
    EXPECT_FALSE(DeviceProfile::Parse(R"({"adverts": {"crossPromotionRewarded": {"outcome": "maybe"}}})", "p.json", error));
    EXPECT_EQ(error, "p.json: adverts.crossPromotionRewarded.outcome: expected one of rewarded, cancelled, failed");
}

}  // namespace
