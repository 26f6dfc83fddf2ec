// The flight HUD of a sample level through runs: the progress bar drawn for the
// level's chunks and filled up to the active one, its objective widget at the
// next point, and the objective icon showing the reach objective's progress.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/testing/TestWorld.h"
#include "engine/testing/UiDriver.h"
#include "game_framework/GameController.h"
#include "gameplay/progression/Achievements.h"
#include "gameplay/progression/LevelChunks.h"
#include "gameplay/vehicle/ForcePoint.h"
#include "gameplay/vehicle/LevelBase.h"
#include "gameplay/vehicle/PartsAssets.h"
#include "ui/screens/FlightHud.h"
#include "ui/windows/Tutorials.h"

namespace {

using Engine::UiDriver;
using GameCore::GameController;
using GameCore::GameState;
using Scenes::Flarnow::Scripts::LevelChunks::LevelChunksController;
using Scenes::Flarnow::Scripts::Parts::PartsCollectionSO;

// The paths below are built from this one. Constants in one source file are initialised in order,
// so it has to stay first.
const std::string kUi = "LevelUI(Clone)/";
const std::string kBar = kUi + "Hud/ProgressBar/";
const std::string kIcon = kUi + "Hud/Achievements/Icon0/";

// Acts as a stick held fully along the vertical axis with no sideways input, which steers the
// flight without a player.
struct HeldStick : Scenes::Flarnow::Scripts::Forces::IJoystickAxes {
    float Horizontal() const override { return 0; }
    float Vertical() const override { return 1; }
};

class FlightHudTest : public ::testing::Test {
protected:
    Engine::TestWorld world{Engine::TestWorld::Assets::Project};
    UiDriver ui;
    HeldStick stick;
    // The original callback, put back in `TearDown` because `LevelFlow` shares it with other
    // tests.
    std::function<void(std::function<void()>)> savedPresent;

    void SetUp() override {
        savedPresent = Game::LevelFlow::PresentNewPart;
        // Calls `done` straight away, so the level flow goes on without waiting for anyone to
        // confirm a new part.
        Game::LevelFlow::PresentNewPart = [](std::function<void()> done) { done(); };
        // The finder captures this fixture and returns its member, so it must be cleared before
        // the fixture is gone; `TearDown` does that. It is set before the scene loads.
        Scenes::Flarnow::Scripts::Forces::FixedJoystick::SetFinder([this] { return &stick; });
        GameController::Instance();
        // A player who has seen the build tutorial: the build view is not covered by it.
        GameCore::Utils::UserData::UserDataManager::Instance().Save(
            UI::AssemblyView::AssemblyViewTutorialTrigger::WasBuildTutorialKey, true);
        Engine::SceneManager::LoadScene("World1_Level1");
        ASSERT_TRUE(StepUntil([] { return UiDriver::Find(kUi + "BuildView") != nullptr; }));
        world.Step(2);
    }
    void TearDown() override {
        Game::LevelFlow::PresentNewPart = savedPresent;
        Scenes::Flarnow::Scripts::Forces::FixedJoystick::SetFinder({});
    }
    // Checks before each frame and once more after the last, so a condition met by the final step
    // still counts. With `frames` at 1 it checks, steps and checks again. A condition that already
    // holds costs no frame.
    bool StepUntil(const std::function<bool()>& done, int frames = 600) {
        for (int frame = 0; frame < frames; ++frame) {
            if (done()) return true;
            world.Step();
        }
        return done();
    }
    static GameState State() { return GameController::Instance().CurrentGameState(); }
    // Taps the first entry of the parts list once for each part type, after which play must begin
    // without further input. A failed assertion here leaves only this helper, not the test that
    // called it, so callers still check what they go on to use.
    void Launch() {
        for (size_t i = 0; i < PartsCollectionSO::Instance()->Types().size(); ++i)
            ASSERT_TRUE(ui.Tap(kUi + "BuildView/Parts/Scroll/Viewport/Content/Part0"));
        ASSERT_TRUE(StepUntil([] { return State() == GameState::GAMEPLAY; }));
        world.Step(3);  // the objective widgets are placed over two frame ends
    }
    static UI::ProgressBar::ProgressBar* Bar() {
        auto* object = UiDriver::Find(kUi + "Hud/ProgressBar");
        return object ? object->GetComponent<UI::ProgressBar::ProgressBar>() : nullptr;
    }
    // Gives -1 when the part or its image is missing. No fill has that value, so a missing part
    // cannot pass for an empty one, which reads 0.
    static float Fill(const std::string& part) {
        auto* object = UiDriver::Find(kBar + part + "/Filled");
        auto* image = object ? object->GetComponent<Engine::Image>() : nullptr;
        return image ? image->fillAmount() : -1;
    }
};

TEST_F(FlightHudTest, TheBarAndTheIconFollowTheChunksAndTheObjective) {
    EXPECT_FALSE(UiDriver::IsVisible(kUi + "Hud/ProgressBar")) << "shown in play only";
    Launch();
    ASSERT_TRUE(UiDriver::IsVisible(kUi + "Hud/ProgressBar"));
    auto* bar = Bar();
    ASSERT_NE(bar, nullptr);
    // two chunks: start, point 1, segment, end; the first chunk fills the start only
    EXPECT_EQ(bar->DrawnProgressBar().size(), 4u);
    EXPECT_TRUE(UiDriver::IsVisible(kBar + "Point1"));
    EXPECT_FALSE(UiDriver::IsVisible(kBar + "Point2"));
    // With two chunks the first point carries 1, and the end takes the place of a second point and
    // carries 2.
    EXPECT_EQ(UiDriver::Text(kBar + "Point1/Number"), "1");
    EXPECT_EQ(UiDriver::Text(kBar + "End/Number"), "2");
    EXPECT_FLOAT_EQ(Fill("Start"), 1);
    EXPECT_FLOAT_EQ(Fill("Point1"), 0);
    EXPECT_FLOAT_EQ(Fill("Segment1"), 0);
    EXPECT_EQ(UiDriver::Text(kBar + "Title"), LevelChunksController::Instance()->GetCurrentChunk()->settings->LocalizedTitle());
    EXPECT_EQ(UiDriver::Text(kBar + "Objectives/Objective0/Description"), "Reach the goal");
    EXPECT_TRUE(UiDriver::IsVisible(kBar + "Objectives/Objective0/Indicator"));

    ASSERT_TRUE(UiDriver::IsVisible(kUi + "Hud/Achievements/Icon0"));
    auto* icon = UiDriver::Find(kUi + "Hud/Achievements/Icon0")->GetComponent<UI::GameplayView::GamePlayAchievementIcon>();
    ASSERT_NE(icon, nullptr);
    auto* objective = icon->Objective();
    ASSERT_NE(objective, nullptr);
    EXPECT_EQ(UiDriver::Text(kIcon + "Text"), "0%");
    // through the flight the icon tells the objective's progress in percent
    bool shown = false;
    // Runs until the level is no longer started, at most 3600 frames, and notes whether the text
    // matched at least once on the way. The start and the finished state are left out by the
    // limits 0.1 and 1. The percentage is rounded before the cast: progress 0.426 gives 42.6 and
    // so "43%", where the cast alone would give 42.
    StepUntil([&] {
        if (objective->Progress() > 0.1f && objective->Progress() < 1.0f) {
            const std::string text = UiDriver::Text(kIcon + "Text");
            shown = shown || text == std::to_string(static_cast<int>(Engine::Mathf::Round(objective->Progress() * 100))) + "%";
        }
        return !Game::LevelBase::instance()->IsStarted();
    }, 3600);
    EXPECT_TRUE(shown);
}

TEST_F(FlightHudTest, ALaterChunkFillsUpToItsPoint) {
    // The index is zero-based, so 1 picks the second chunk. It takes effect at the restart, which
    // therefore has to come before the launch.
    LevelChunksController::Instance()->SetChunkAtNextReset(1);
    Game::LevelBase::instance()->RestartLevel();
    world.Step(2);
    Launch();
    auto* bar = Bar();
    ASSERT_NE(bar, nullptr);
    // With the second chunk active the bar is full up to and including the segment that leads to
    // it, while its own point, the end, is still empty.
    for (const char* part : {"Start", "Point1", "Segment1"}) EXPECT_FLOAT_EQ(Fill(part), 1) << part;
    EXPECT_FLOAT_EQ(Fill("End"), 0);
    EXPECT_TRUE(UiDriver::IsVisible(kBar + "Point1/Tick")) << "a passed point shows its tick";
    auto* number = UiDriver::Find(kBar + "End/Number");
    ASSERT_NE(number, nullptr);
    EXPECT_NEAR(number->transform()->localScale().x, 1.25f, 1e-4f) << "the active chunk's point stands out";
}

}  // namespace
