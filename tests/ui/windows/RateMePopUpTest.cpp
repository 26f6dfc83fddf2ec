/*
 * Checks when a rating popup appears, what each star choice opens and which store links it
 * accepts. Scripted remote values and rewarded videos are registered in place of real ones, and
 * then a popup is built on a switched-off object. The tests set the completed-chunk count, ask the
 * popup to show and step time until its animation settles. The next threshold and the fact that
 * the user has rated live in PlayerPrefs, so what one showing stores decides the next.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/runtime/Application.h"
#include "engine/scene/GameObject.h"
#include "engine/testing/TestWorld.h"
#include "game_framework/upgrades/AdvertAccess.h"
#include "gameplay/progression/LevelChunks.h"
#include "platform/device/Device.h"
#include "ui/windows/RateMePopUp.h"
#include "ui/windows/UiAnimation.h"

namespace {

using GameCore::Ads::RemoteValues;
using GameCore::Ads::RewardedVideos;
using GameCore::Ads::ScriptedRemoteValues;
using GameCore::Ads::ScriptedRewardedVideos;
using GamePlay::GameUI::RateMePopUp;
using Scenes::Flarnow::Scripts::LevelChunks::LevelChunksController;

class RateMePopUpTest : public ::testing::Test {
protected:
    Engine::TestWorld world;
    ScriptedRemoteValues remote;
    ScriptedRewardedVideos videos;
    GameCore::UI::UiAnimation* animation = nullptr;
    RateMePopUp* popup = nullptr;

    void SetUp() override {
        RemoteValues::Register(&remote);
        RewardedVideos::Register(&videos);
    }
    // The registries hold plain pointers to members of this fixture, so they must be emptied
    // before those members are destroyed.
    void TearDown() override {
        RemoteValues::Register(nullptr);
        RewardedVideos::Register(nullptr);
    }

    void MakePopup() {
        auto* object = Engine::GameObject::Create("RateMe");
        // Kept off until both components are on it and the animation's flag is set, so the popup
        // finds its animation ready when it is enabled.
        object->SetActive(false);
        animation = object->AddComponent<GameCore::UI::UiAnimation>();
        animation->UseGameStateToShowHide = false;
        popup = object->AddComponent<RateMePopUp>();
        object->SetActive(true);
        world.Step();
    }

    /// Sets the completed-chunk count, asks the popup to show, and answers whether it came up.
    bool ShowAt(int count) {
        LevelChunksController::SetTotalChunkCompleteCount(count);
        popup->Show();
        world.StepSeconds(1);
        bool shown = animation->IsShowed();
        // Closes the popup whether or not it came up, and the second that follows lets it finish
        // hiding. Each call therefore starts from a hidden popup.
        popup->BackButtonClicked();
        world.StepSeconds(1);
        return shown;
    }

    static std::vector<std::string>& Opened() { return Platform::Device::Current().fakes().urlOpener.opened; }
};

// The first threshold is 1, and each showing moves it on by five: 1, 6, 11, 16, then 21. Counts 5
// and 10 fall just short, and repeating 1 or 6 shows nothing as the threshold has already moved.
TEST_F(RateMePopUpTest, WithTheDefaultsItComesAtOneThenEveryFiveChunks) {
    remote.MarkReady();
    MakePopup();
    const std::pair<int, bool> steps[] = {{0, false}, {1, true},  {1, false}, {5, false}, {6, true},
                                          {6, false}, {10, false}, {11, true}, {16, true}};
    for (auto [count, shown] : steps) EXPECT_EQ(ShowAt(count), shown) << "at " << count << " chunks";
    EXPECT_EQ(RateMePopUp::NextCompleteCountToShow(), 21);
    EXPECT_TRUE(Engine::PlayerPrefs::HasKey("wasRateMeShowedForFirstTime"));
    EXPECT_EQ(Engine::PlayerPrefs::GetInt("nextCompleteCountToShowRateMe"), 21);
}

TEST_F(RateMePopUpTest, ACountThatJumpsPastSeveralThresholdsShowsItOnce) {
    remote.MarkReady();
    MakePopup();
    EXPECT_TRUE(ShowAt(1));
    EXPECT_TRUE(ShowAt(30));
    // From 6 the threshold climbs in steps of five until it passes the count: 11, 16, 21, 26, 31.
    // It keeps to that grid; simply adding five to the count would give 35.
    EXPECT_EQ(RateMePopUp::NextCompleteCountToShow(), 31);
    EXPECT_FALSE(ShowAt(30));
    EXPECT_TRUE(ShowAt(31));
    EXPECT_EQ(RateMePopUp::NextCompleteCountToShow(), 36);
}

// The first showing follows the same rule from its own threshold: 1, 6, 11, 16, 21. Stopping at 6
// would bring the popup straight back at 20.
TEST_F(RateMePopUpTest, TheFirstShowingAfterAJumpAlsoMovesTheThresholdPastTheCount) {
    remote.MarkReady();
    MakePopup();
    EXPECT_TRUE(ShowAt(20));
    EXPECT_FALSE(ShowAt(20));
    EXPECT_TRUE(ShowAt(21));
}

TEST_F(RateMePopUpTest, HighStarsOpenTheStorePageLowStarsTheOtherAddressAndThenItNeverShows) {
    struct Case {
        int stars;
        bool storePage;
    };
    // Three and four stars are the two sides of the boundary between the other address and the
    // store page.
    for (Case c : {Case{1, false}, Case{3, false}, Case{4, true}, Case{5, true}}) {
        SCOPED_TRACE(c.stars);
        world.Restart();
        // The rating is remembered in PlayerPrefs, so without this the first case would keep the
        // popup away in all the later ones.
        Engine::PlayerPrefs::DeleteAll();
        Opened().clear();
        remote.MarkReady();
        MakePopup();
        LevelChunksController::SetTotalChunkCompleteCount(1);
        popup->Show();
        world.StepSeconds(1);
        ASSERT_TRUE(animation->IsShowed());
        switch (c.stars) {
            case 1: popup->UserClickedRate1(); break;
            case 3: popup->UserClickedRate3(); break;
            case 4: popup->UserClickedRate4(); break;
            default: popup->UserClickedRate5(); break;
        }
        world.StepSeconds(1);
        EXPECT_FALSE(animation->IsShowed());
        ASSERT_EQ(Opened().size(), 1u);
        EXPECT_EQ(Opened()[0], c.storePage ? popup->AppLink : popup->FakeLink);
        // If the two links were equal, the check above would pass whichever one was opened.
        EXPECT_NE(popup->AppLink, popup->FakeLink);
        EXPECT_TRUE(Engine::PlayerPrefs::HasKey("RateMePopUpUserRated"));
        // 6 and 100 are both high enough for another showing, so only the stored rating can be
        // what holds the popup back.
        EXPECT_FALSE(ShowAt(6));
        EXPECT_FALSE(ShowAt(100));
    }
}

// Uses count 5 throughout, which is past the first threshold of 1, so each refusal comes from the
// condition under test. The last call succeeds at the same count, which shows that refused
// attempts do not use up the first showing.
TEST_F(RateMePopUpTest, ItStaysAwayWithoutRemoteConfigurationWhenSwitchedOffAndInReviewMode) {
    MakePopup();
    EXPECT_FALSE(ShowAt(5)) << "remote configuration not read yet";
    remote.values["rate_me_popup_active"] = "false";
    remote.MarkReady();
    EXPECT_FALSE(popup->CanShow());
    EXPECT_FALSE(ShowAt(5));

    world.Restart();
    remote.values["rate_me_popup_active"] = "true";
    RemoteValues::Register(&remote);
    MakePopup();
    videos.reviewMode = true;
    EXPECT_FALSE(ShowAt(5));
    videos.reviewMode = false;
    EXPECT_TRUE(ShowAt(5));
}

// Each bad value is refused on its own: "bad" leaves the interval at 5 and the script address
// leaves the link alone, while the valid "3" still takes effect.
TEST_F(RateMePopUpTest, RemoteValuesReplaceTheThresholdsAndOnlyAStoreAddressReplacesTheLink) {
    remote.values = {{"rate_me_popup_first_show_chunk", "3"},
                     {"rate_me_popup_interval", "bad"},
                     {"storeLink", "javascript:alert(1)"}};
    remote.MarkReady();
    MakePopup();
    const std::string original = RateMePopUp::DefaultAppLink();
    EXPECT_EQ(popup->AppLink, original) << "a script address is refused";
    EXPECT_EQ(RateMePopUp::FirstCompleteCountToShow(), 3);
    EXPECT_EQ(RateMePopUp::ShowInterval(), 5) << "an unconvertible value keeps the field";
    EXPECT_FALSE(ShowAt(2));
    EXPECT_TRUE(ShowAt(3));

    world.Restart();
    remote.values["storeLink"] = "market://details?id=com.example.game";
    RemoteValues::Register(&remote);
    MakePopup();
    EXPECT_EQ(popup->AppLink, "market://details?id=com.example.game");
}

// The scheme is matched without regard to case, something must follow it, and white space is
// refused anywhere, even as a line break at the end.
TEST_F(RateMePopUpTest, OnlyHttpHttpsAndMarketAddressesAreOpenable) {
    const std::pair<const char*, bool> cases[] = {
        {"https://play.google.com/store/apps/details?id=a", true},
        {"http://example.com/x", true},
        {"HTTPS://example.com", true},
        {"market://details?id=a", true},
        {"https://", false},
        {"intent://scan/#Intent;end", false},
        {"file:///data/data/app", false},
        {"javascript:alert(1)", false},
        {"https://exa mple.com", false},
        {"https://example.com/\n", false},
        {"", false},
    };
    for (auto [url, ok] : cases) EXPECT_EQ(RateMePopUp::IsOpenableStoreLink(url), ok) << url;
}

TEST_F(RateMePopUpTest, EscapeHidesTheShownPopup) {
    remote.MarkReady();
    MakePopup();
    LevelChunksController::SetTotalChunkCompleteCount(1);
    popup->Show();
    world.StepSeconds(1);
    ASSERT_TRUE(animation->IsShowed());
    Engine::Input::InjectKeyDown(Engine::KeyCode::Escape);
    // The key stays down for exactly one frame, so the popup sees the press before the release is
    // injected.
    world.Step();
    Engine::Input::InjectKeyUp(Engine::KeyCode::Escape);
    world.StepSeconds(1);
    EXPECT_FALSE(animation->IsShowed());
    // Leaving by Escape counts as no choice, so no address may be opened.
    EXPECT_TRUE(Opened().empty());
}

}  // namespace
