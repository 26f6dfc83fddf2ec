// The cross-promotion square of the main screen: its remote switches, the level
// gate, the advert it plays and the tap that opens the promoted app's store page.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core_services/Initialization/Core.h"
#include "cross_promotion/Controllers/AdUnitControllerBase.h"
#include "cross_promotion/CrossPromoService.h"
#include "engine/core/TypeRegistry.h"
#include "engine/media/Media.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "gameplay/progression/WorldsConfigs.h"
#include "game_framework/upgrades/AdvertAccess.h"
#include "platform/device/Device.h"
#include "tests/gameplay/progression/ProgressionContent.h"
#include "ui/map/CrossPromo.h"

namespace {

using namespace Pelmark::CrossPromo;
using GamePlay::GameUI::CrossPromo;

// A source that does nothing, so the service can start without loading adverts. The signature
// request returns an already completed task holding null, which leaves nothing pending. The
// service finds this class by the name registered in SetUp.
class QuietSource final : public IWaterfallsSource {
public:
    void Initialize(AdControllerLookup) override {}
    void Deinitialize() override {}
    Engine::Task<std::shared_ptr<IAdSignature>> GetSkAdNetworkSignatureAsync(const std::string&, AdUnit,
                                                                              unsigned int) override {
        return Engine::FromResult<std::shared_ptr<IAdSignature>>(nullptr);
    }
};

/// A square unit with one creative whose clip is already local, or none.
class SquareUnit final : public AdUnitControllerBase {
public:
    // Static because the service creates the unit through the factory and the tests hold no
    // pointer to it. SetUp puts it back to true, so a test that clears it does not affect the next
    // one.
    static inline bool ready = true;
    AdUnit SupportedAdUnit() const override { return AdUnit::EmbeddedSquare; }
    bool IsAdAvailableForPlacement(const std::string&) override { return ready; }
    std::shared_ptr<IAd> GetAdForPlacement(const std::string& placement) override {
        if (!ready) return nullptr;
        DisplayedAdInfo info;
        info.placementIdentifier = placement;
        info.promotedAppId = "com.promo.a";
        info.clickTrackingUrl = "market://details?id=com.promo.a";
        return std::make_shared<EmbeddedSquare>("/clips/a.mp4", info);
    }
    // Nothing to advance: the same creative is offered again for every request.
    void AdvanceQueue(const std::string&) override {}
};

class CrossPromoSquareTest : public ::testing::Test {
protected:
    void SetUp() override {
        // This name has to equal waterfallsSource in the config below, and both the type and the
        // controller factory have to be in place before the core initializes.
        Engine::TypeRegistry::Class<QuietSource>("UiTests.QuietSource").Implements<IWaterfallsSource>();
        CrossPromoService::SetControllerFactory([](AdUnit unit) -> std::shared_ptr<IAdUnitController> {
            if (unit == AdUnit::EmbeddedSquare) return std::make_shared<SquareUnit>();
            return nullptr;
        });
        SquareUnit::ready = true;
        // Declares a length of 30 for the clip's path, so no real video file is needed.
        Engine::VideoPlayer::SetUrlLength("/clips/a.mp4", 30);
        ProgressionTest::WriteContent(world, {{"A", {{"A1"}, {"A2"}, {"A3"}}, true}, {"B", {{"B1"}, {"B2"}}, true}});
        // behaviourOnClick DoNothing: the square keeps playing after a tap.
        world.WriteAsset("Resources/Core/config.json", R"({"diagnostics":{"throwExceptions":false},
            "CrossPromo":{"waterfallsSource":"UiTests.QuietSource",
                          "embeddedSquareConfiguration":{"behaviourOnClick":0}}})");
        world.WriteAsset("Scenes/Square.json", R"({"objects": [
            {"name": "Square", "components": [
                {"type": "Engine.CanvasGroup"}, {"type": "Engine.RawImage"},
                {"type": "GamePlay.GameUI.CrossPromo", "fields": {"minLevelToShow": 1,
                     "videoHost": {"ref": "Square", "component": "Engine.RawImage"}}}]}]})");
        world.Restart();
        bool ok = false;
        // The result is read right after the call, so the initialization has to finish, callback
        // included, before Initialize returns.
        Pelmark::Core::Initialize([&](bool result) { ok = result; });
        ASSERT_TRUE(ok);
        // Both registrations keep the address of a fixture member, so TearDown has to clear them
        // before the fixture is destroyed.
        GameCore::Ads::RemoteValues::Register(&remote);
        GameCore::Ads::RewardedVideos::Register(&policy);
    }
    void TearDown() override {
        // The impressions' dispatches end before the core stops (their requests are refused at once).
        for (int i = 0; i < 30; ++i) {
            world.Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        GameCore::Ads::RemoteValues::Register(nullptr);
        GameCore::Ads::RewardedVideos::Register(nullptr);
        Pelmark::Core::Deinitialize();
        CrossPromoService::SetControllerFactory(nullptr);
    }

    /// Makes world `worldIndex`, level `level` current, then loads the square's scene.
    CrossPromo* Open(int worldIndex, int level) {
        // The level is stored under the world's own name, such as "ALevelsConfigIndex", and has to
        // be written before the world is selected and the scene loads, since the square checks the
        // gate on its way up. The result is null if the square has already destroyed itself.
        Engine::PlayerPrefs::SetInt(std::string(worldIndex == 0 ? "A" : "B") + "LevelsConfigIndex", level);
        Scenes::Flarnow::Scripts::World::WorldsConfigs::Instance()->SetWorld(worldIndex);
        Engine::SceneManager::LoadScene("Square");
        world.Step(2);
        return CrossPromo::Instance();
    }
    Engine::CanvasGroup* Group(CrossPromo* square) { return square->gameObject()->GetComponent<Engine::CanvasGroup>(); }

    Engine::TestWorld world;
    GameCore::Ads::ScriptedRemoteValues remote;
    GameCore::Ads::ScriptedRewardedVideos policy;
};

}  // namespace

TEST_F(CrossPromoSquareTest, BelowTheRemoteMinimumLevelOfTheFirstWorldTheSquareStaysHidden) {
    remote.values["ostrel_min_level"] = "3";
    remote.MarkReady();
    struct Case {
        int world, level;
        bool shows;
    };
    // The remote minimum of 3 hides the square at level 2 of the first world. In the second world
    // even level 0 shows it, because the gate applies to the first world alone.
    for (const Case& c : {Case{0, 2, false}, Case{1, 0, true}}) {
        SCOPED_TRACE("world " + std::to_string(c.world) + " level " + std::to_string(c.level));
        CrossPromo* square = Open(c.world, c.level);
        ASSERT_NE(square, nullptr);
        EXPECT_EQ(square->minLevelToShow, 3);  // the remote value replaced the editor's 1
        EXPECT_EQ(square->IsShown(), c.shows);
        EXPECT_EQ(Group(square)->alpha, c.shows ? 1.0f : 0.0f);
        EXPECT_EQ(Group(square)->interactable, c.shows);
        EXPECT_EQ(square->CurrentAd() != nullptr, c.shows);
    }
}

TEST_F(CrossPromoSquareTest, PlaysTheClipIntoItsTextureAndATapOpensTheStorePage) {
    remote.MarkReady();
    // Level 1 equals the editor's minimum of 1, so the gate lets the minimum itself through.
    CrossPromo* square = Open(0, 1);
    ASSERT_TRUE(square->IsShown());
    auto* image = square->gameObject()->GetComponent<Engine::RawImage>();
    ASSERT_NE(square->Texture(), nullptr);
    EXPECT_EQ(square->Texture()->width, 256);
    EXPECT_EQ(image->texture.Get(), square->Texture());
    auto* player = square->gameObject()->GetComponent<Engine::VideoPlayer>();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->url, "/clips/a.mp4");
    EXPECT_EQ(player->targetTexture.Get(), square->Texture());

    Engine::PointerEventData tap;
    square->OnPointerClick(tap);
    auto& opened = ::Platform::Device::Current().fakes().urlOpener.opened;
    // The page opens some frames after the tap, so the loop waits for it, but for no more than 60
    // frames.
    for (int i = 0; i < 60 && opened.empty(); ++i) world.Step();
    ASSERT_FALSE(opened.empty());
    EXPECT_EQ(opened.front(), "market://details?id=com.promo.a");

    // Once the advert hid, the square keeps its frame, takes no taps and no new advert.
    square->CurrentAd()->Hide();
    EXPECT_EQ(square->CurrentAd(), nullptr);
    // With no current advert this tap has nothing to open. The ten frames give a delayed opening
    // time to appear before the count is checked, which stays at one.
    square->OnPointerClick(tap);
    world.Step(10);
    EXPECT_EQ(opened.size(), 1u);
    square->Show();
    EXPECT_EQ(square->CurrentAd(), nullptr);
    EXPECT_EQ(Group(square)->alpha, 1.0f);
}

TEST_F(CrossPromoSquareTest, RemoteSwitchOffOrReviewModeDestroysTheSquareEvenWhenItShows) {
    // The second world keeps the level gate out of this test, so the square can disappear only
    // through the switches.
    CrossPromo* square = Open(1, 0);  // remote values not ready yet: the editor values count
    ASSERT_TRUE(square->IsShown());
    remote.values["ostrel_active"] = "false";
    remote.MarkReady();
    world.Step();
    EXPECT_EQ(CrossPromo::Instance(), nullptr);
    EXPECT_EQ(Engine::GameObject::Find("Square"), nullptr);

    // The remote switch is turned back on so that reviewMode alone accounts for the second
    // removal. The returned pointer is not used, since the square may be gone by then.
    remote.values["ostrel_active"] = "true";
    policy.reviewMode = true;
    square = Open(1, 0);
    world.Step();
    EXPECT_EQ(CrossPromo::Instance(), nullptr);
}

TEST_F(CrossPromoSquareTest, WithNoCreativeReadyTheSquareStaysTransparentAndTriesAgainWhenEnabled) {
    remote.MarkReady();
    SquareUnit::ready = false;
    CrossPromo* square = Open(1, 0);
    EXPECT_FALSE(square->IsShown());
    EXPECT_EQ(Group(square)->alpha, 0.0f);
    EXPECT_FALSE(Group(square)->interactable);
    SquareUnit::ready = true;
    // Enabling the object again makes the same square ask for an advert once more, with no scene
    // reload; the creative became ready in between, so this time it shows.
    square->gameObject()->SetActive(false);
    square->gameObject()->SetActive(true);
    EXPECT_TRUE(square->IsShown());
}
