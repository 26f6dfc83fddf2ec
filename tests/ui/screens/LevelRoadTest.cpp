// The level interface of the sample data, driven like a player through the
// headless UI driver: the test level loads its interface, the build view
// offers every part type once and starts the countdown, the results view shows
// the run and takes the continue and repeat taps, and scene switches run
// behind the loading window.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/testing/TestWorld.h"
#include "engine/testing/UiDriver.h"
#include "game_framework/GameController.h"
#include "gameplay/progression/LevelChunks.h"
#include "gameplay/vehicle/Assembly.h"
#include "gameplay/vehicle/LevelBase.h"
#include "gameplay/vehicle/PartsAssets.h"
#include "ui/helpers/ScrollHelpers.h"
#include "ui/helpers/Trackers.h"
#include "ui/helpers/VisualEffects.h"
#include "ui/screens/GameOverView.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ScrollRect.h"
#include "game_framework/cameras/InterfaceCameras.h"
#include "game_framework/quality/QualitySettings.h"
#include "engine/media/Media.h"
#include "ui/windows/Buttons.h"
#include "ui/windows/Canvases.h"
#include "ui/windows/LoadingScreens.h"
#include "ui/windows/Tutorials.h"
#include "ui/windows/Window.h"

namespace {

using Engine::UiDriver;
using GameCore::GameController;
using GameCore::GameState;
using GameCore::UI::LevelUI;
using GameCore::UI::LoadSceneButton;
using GameCore::UI::WindowsManager;
using Quarrow::Scripts::UI::GameOverView::LevelStatisticsView;
using Scenes::Flarnow::Scripts::Base;
using Scenes::Flarnow::Scripts::LevelChunks::LevelStatistics;
using Scenes::Flarnow::Scripts::Parts::PartsCollectionSO;
using Scenes::Flarnow::Scripts::Parts::PartTypeSO;

// Paths for the UI driver. The interface is a copy made at run time, hence "(Clone)"; renaming an
// object along a path breaks the lookups that use it.
const std::string kUi = "LevelUI(Clone)/";
const std::string kStrip = kUi + "BuildView/Parts/Scroll/Viewport/Content/";
// The first part on offer. The strip is refilled for each type, so the same path names a different
// part after every step of the build.
const std::string kPart = kStrip + "Part0";
constexpr const char* kLoadFailed = "Something went wrong, did you load correct scene?";

// Brings the test level up to its build state before each test and records the game states from
// then on. The helpers move a run forward: BuildAndLaunch from build to gameplay, FinishRun from
// gameplay to the finished results.
class LevelRoadTest : public ::testing::Test {
protected:
    Engine::TestWorld world{Engine::TestWorld::Assets::Project};
    UiDriver ui;
    // The hooks are static, so their earlier values are kept here and put back in TearDown.
    std::function<void(std::function<void()>)> savedPresent;
    std::function<void()> savedComplete;
    // The state changes in the order they came. Counting an entry is how the tests tell one
    // restart or countdown from two.
    std::vector<GameState> states;

    void SetUp() override {
        savedPresent = Game::LevelFlow::PresentNewPart;
        savedComplete = Game::LevelFlow::CompleteLevel;
        // The new-part reward window belongs to the progression flow: here it confirms at once.
        Game::LevelFlow::PresentNewPart = [](std::function<void()> done) { done(); };
        // Added before the level loads, so its first states are recorded too. The address of the
        // list serves as the key, because a lambda can't be compared when it is time to remove it.
        GameController::OnGameStateChangedEvent.Add(Engine::Delegate<void(GameState, const GameCore::StateArgs&)>::Keyed(
            &states, nullptr, [this](GameState state, const GameCore::StateArgs&) { states.push_back(state); }));
        GameController::Instance();
        // A player who has seen the build tutorial: the build view is not covered by it.
        GameCore::Utils::UserData::UserDataManager::Instance().Save(
            UI::AssemblyView::AssemblyViewTutorialTrigger::WasBuildTutorialKey, true);
        // The hooks, the listener and the tutorial flag have to be in place before this, since the
        // level's interface starts up from here on.
        Engine::SceneManager::LoadScene("TestLevel");
        ASSERT_TRUE(StepUntil([] { return UiDriver::Find(kUi + "BuildView") != nullptr; }))
            << "the test level brings its interface up";
        world.Step(2);  // the panels start and take the pose of the build state
    }

    void TearDown() override {
        // The listener captures this fixture, which is destroyed after each test, so it must go.
        // The key is built from the same pair as in SetUp, or nothing would match.
        GameController::OnGameStateChangedEvent.RemoveKey(Engine::DelegateKey::Make(&states, nullptr));
        Game::LevelFlow::PresentNewPart = savedPresent;
        Game::LevelFlow::CompleteLevel = savedComplete;
        LevelStatistics::PlayerPlace = 0;
    }

    /// Steps frames until `done` holds (at most ten seconds of frames).
    bool StepUntil(const std::function<bool()>& done) {
        // The condition is tested before each step, so one that already holds costs no frame. 600
        // frames at 60 a second make the ten seconds, and the last frame is checked after the
        // loop.
        for (int frame = 0; frame < 600; ++frame) {
            if (done()) return true;
            world.Step();
        }
        return done();
    }
    static GameState State() { return GameController::Instance().CurrentGameState(); }
    // Zero also stands for no base in the scene.
    static size_t Placed() { return Base::Instance() ? Base::Instance()->RegisteredInstances().size() : 0; }
    int Count(GameState state) const { return static_cast<int>(std::count(states.begin(), states.end(), state)); }

    /// Taps the first part of every offered type, then waits for the run to start.
    void BuildAndLaunch() {
        // One path serves for all types because each tap moves the view on to the next type. A
        // failed ASSERT leaves only this helper, not the test that called it.
        for (size_t i = 0; i < PartsCollectionSO::Instance()->Types().size(); ++i) ASSERT_TRUE(ui.Tap(kPart));
        ASSERT_TRUE(StepUntil([] { return State() == GameState::GAMEPLAY; })) << "the countdown launches the run";
    }
    /// Ends the run with `place` and waits for the results to be fully shown.
    void FinishRun(int place) {
        Game::LevelBase::instance()->StopLevel();
        // The place is set after the level stops and before any frame runs, so it is there when
        // the game reaches GAME_OVER and the results read it.
        LevelStatistics::PlayerPlace = place;
        ASSERT_TRUE(StepUntil([] { return State() == GameState::GAME_OVER; }));
        // 0.5 + 2.25 + 0.25 makes 3 s, enough for three stars, whatever place was given.
        world.StepSeconds(0.5 + 3 * 0.75 + 0.25);  // the panel's show, then the stars one after another
    }
};

// Walks through the whole build with one tap per type and checks after each step that the header,
// the marker and the placed count moved on together, while the state changes only after the last
// one.
TEST_F(LevelRoadTest, BuildViewOffersEachTypeOnceAndStartsTheCountdownAfterTheLast) {
    const std::vector<PartTypeSO*> types = PartsCollectionSO::Instance()->Types();
    ASSERT_GE(types.size(), 2u);
    EXPECT_EQ(State(), GameState::BUILD);
    EXPECT_TRUE(UiDriver::IsVisible(kUi + "BuildView"));
    EXPECT_FALSE(UiDriver::IsVisible(kUi + "Hud"));
    EXPECT_FALSE(UiDriver::IsVisible(kUi + "Results"));
    // The view has six type items and shows as many as there are types: with two types, items 0
    // and 1 are visible and 2 to 5 hidden.
    for (size_t item = 0; item < 6; ++item)
        EXPECT_EQ(UiDriver::IsVisible(kUi + "BuildView/Types/Type" + std::to_string(item)), item < types.size())
            << "type item " << item;

    for (size_t i = 0; i < types.size(); ++i) {
        const std::string typeItem = kUi + "BuildView/Types/Type" + std::to_string(i);
        // The header is compared with the localization key itself, so this expects the key to come
        // out unchanged as the text.
        EXPECT_EQ(UiDriver::Text(kUi + "BuildView/Header"), types[i]->nameLocalizationKey);
        EXPECT_TRUE(UiDriver::Find(typeItem + "/Selected")->activeSelf()) << "type " << i << " is the offered one";
        const auto templates = PartsCollectionSO::Instance()->GetTemplatesByType(types[i]);
        // A second card may show only when the type has more than one part; a card left over from
        // the type before would fail here.
        EXPECT_EQ(UiDriver::IsVisible(kStrip + "Part1"), templates.size() > 1);
        EXPECT_EQ(State(), GameState::BUILD);
        ASSERT_TRUE(ui.Tap(kPart));
        EXPECT_EQ(Placed(), i + 1) << "one part placed for type " << i;
        // The last type has no successor, so its marker is not expected to move on.
        if (i + 1 < types.size()) {
            EXPECT_FALSE(UiDriver::Find(typeItem + "/Selected")->activeSelf()) << "moved on from type " << i;
        }
    }
    EXPECT_EQ(State(), GameState::GAMEPLAY_COUNTDOWN);
    EXPECT_EQ(Count(GameState::GAMEPLAY_COUNTDOWN), 1);

    // A second tap on the last type's part places nothing and asks for no second countdown.
    ui.Tap(kPart);
    // Gives the panels time to change places: the build view leaves and the stick arrives.
    world.StepSeconds(0.5);
    EXPECT_EQ(Placed(), types.size());
    EXPECT_EQ(Count(GameState::GAMEPLAY_COUNTDOWN), 1);
    EXPECT_FALSE(UiDriver::IsVisible(kUi + "BuildView"));
    EXPECT_TRUE(UiDriver::IsVisible(kUi + "Hud/Joystick")) << "the stick is up for the countdown";

    // Every part tap clicked through the sound system ("button" plays the clip "Click").
    const auto& played = ui.SoundsPlayed();
    EXPECT_GE(std::count(played.begin(), played.end(), "Click"), 1);
}

// Plays four runs in one level, each started by the repeat button of the one before, so state left
// over from a run would show up in the next.
TEST_F(LevelRoadTest, ResultsShowThePlaceAndTheStarsOfTheRunThenRepeatRebuilds) {
    struct Case {
        int place;
        bool won;
        const char* placeText;
        int stars;
    };
    // The star counts expect no stored score before any of the runs. With three stars stored by
    // the first run, the second would still show three, not two.
    const Case cases[] = {{1, true, "1st", 3}, {2, true, "2nd", 2}, {3, true, "3rd", 1}, {4, false, "4th", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE("place " + std::to_string(c.place));
        BuildAndLaunch();
        EXPECT_TRUE(UiDriver::IsVisible(kUi + "Hud/Joystick"));
        FinishRun(c.place);
        EXPECT_TRUE(UiDriver::IsVisible(kUi + "Results"));
        EXPECT_FALSE(UiDriver::IsVisible(kUi + "Hud"));
        EXPECT_EQ(UiDriver::IsVisible(kUi + "Results/Header/Win"), c.won);
        EXPECT_EQ(UiDriver::IsVisible(kUi + "Results/Header/Lose"), !c.won);
        EXPECT_EQ(UiDriver::Text(kUi + "Results/Place/Text"), c.placeText);
        for (int i = 0; i < 3; ++i) {
            const std::string star = kUi + "Results/Stars/Star" + std::to_string(i);
            // Only the full star depends on the result; the empty one behind it is visible either
            // way.
            EXPECT_EQ(UiDriver::IsVisible(star + "/Full"), i < c.stars) << "star " << i;
            EXPECT_TRUE(UiDriver::IsVisible(star + "/Empty"));
        }
        // The view shows whole seconds, so the time is floored before formatting: a race of 61.5 s
        // reads 01:01:00.
        EXPECT_EQ(UiDriver::Text(kUi + "Results/Statistics/Time/Value"),
                  LevelStatisticsView::FormatTime(std::floor(LevelStatistics::RaceTime())));
        EXPECT_TRUE(UiDriver::IsInteractable(kUi + "Results/Repeat"));

        // Taken before the tap, because the list already holds the BUILD from SetUp and one for
        // each earlier repeat.
        const int restarts = Count(GameState::BUILD);
        ASSERT_TRUE(ui.Tap(kUi + "Results/Repeat"));
        ui.Tap(kUi + "Results/Repeat");  // a double tap
        // Waits for the results to leave and the build view to return before their visibility is
        // checked.
        world.StepSeconds(0.6);
        EXPECT_EQ(Count(GameState::BUILD), restarts + 1) << "one restart";
        EXPECT_EQ(Placed(), 0u);
        EXPECT_FALSE(UiDriver::IsVisible(kUi + "Results"));
        EXPECT_TRUE(UiDriver::IsVisible(kUi + "BuildView"));
        EXPECT_EQ(UiDriver::Text(kUi + "BuildView/Header"),
                  PartsCollectionSO::Instance()->Types().front()->nameLocalizationKey)
            << "the build view starts over at the first type";
    }
}

// Follows the strip through a fast swipe, a slow drag and a dot tap, and checks after each that
// the index, the part in view and the lit dot agree.
TEST_F(LevelRoadTest, ThePartStripSnapsToTheSwipedPartAndItsDotsFollowAndSteerIt) {
    auto* helper = UiDriver::Find(kUi + "BuildView/Parts/Scroll")->GetComponent<GameCore::UI::ScrollRectHelper>();
    auto* scroll = helper->scrollRect();
    ASSERT_NE(helper, nullptr);
    const auto templates =
        PartsCollectionSO::Instance()->GetTemplatesByType(PartsCollectionSO::Instance()->Types().front());
    // The numbers below rest on this: with two parts, the indices 0 and 1 are the two ends of the
    // strip.
    ASSERT_EQ(templates.size(), 2u) << "the sample's first type has two parts";
    EXPECT_EQ(helper->ItemsCount(), 2);
    // One dot per shown part (the template dot stays hidden).
    auto dots = UiDriver::Find(kUi + "BuildView/Parts/Dots")->GetComponentsInChildren<GameCore::UI::ScrollDotScript>();
    ASSERT_EQ(dots.size(), 2u);
    // Spans the rectangle between two opposite corners and measures afresh on each call, in the
    // same coordinates that ScreenCenter gives.
    const auto viewport = [&] {
        Engine::Vector3 c[4];
        scroll->viewport->GetWorldCorners(c);
        return Engine::Rect::MinMaxRect(c[0].x, c[0].y, c[2].x, c[2].y);
    };
    // A part counts as in view when its centre lies inside the viewport, so one that merely shows
    // an edge does not.
    const auto inView = [&](const std::string& part) { return viewport().Contains(UiDriver::ScreenCenter(kStrip + part)); };
    EXPECT_TRUE(inView("Part0"));
    EXPECT_FALSE(inView("Part1")) << "the second part only peeks past the edge";
    const auto alpha = [](const std::string& part) {
        return UiDriver::Find(kStrip + part)->GetComponent<Engine::CanvasGroup>()->alpha;
    };
    world.Step();
    EXPECT_NEAR(alpha("Part0"), 1, 0.01f) << "the part in the middle is clear";
    EXPECT_NEAR(alpha("Part1"), 0.45f, 0.01f) << "the one a place away is faded";
    // A release can pass through three phases: the drag, the wait for the fling to slow, and the
    // snap. The strip is at rest only when none of the three is on.
    const auto settled = [&] { return !helper->isDrag && !helper->checkVelocity && !helper->canSnapp; };

    // A fast swipe of a third of a part waits for the fling to slow, then snaps on to the next part.
    const Engine::Vector2 centre = viewport().Center();
    // 100 units in 0.05 s is 2000 units a second, fast enough that the helper waits before it
    // snaps. Dragging to the left brings in the part with the higher index.
    ui.Drag(centre, centre - Engine::Vector2(100, 0), 0.05f, 3);
    EXPECT_TRUE(helper->checkVelocity) << "still flinging";
    ASSERT_TRUE(StepUntil(settled));
    EXPECT_EQ(helper->GetCurrentTargetIndex(), 1);
    // The last part rests at the far end of the scroll range, which is 1.
    EXPECT_NEAR(scroll->horizontalNormalizedPosition(), 1, 0.002);
    EXPECT_TRUE(inView("Part1"));
    EXPECT_FALSE(dots[0]->selectedContent->activeSelf());
    EXPECT_TRUE(dots[1]->selectedContent->activeSelf());
    EXPECT_EQ(Placed(), 0u) << "a swipe places nothing";
    // The fade follows the scroll position, so it gets one more frame after the strip has settled.
    world.Step();
    EXPECT_NEAR(alpha("Part1"), 1, 0.01f);
    EXPECT_NEAR(alpha("Part0"), 0.45f, 0.01f);

    // A slow short drag back snaps at once, on to the part it moved toward.
    ui.Drag(centre, centre + Engine::Vector2(60, 0), 1.0f, 20);
    EXPECT_FALSE(helper->checkVelocity) << "slow enough: no wait";
    ASSERT_TRUE(StepUntil(settled));
    EXPECT_EQ(helper->GetCurrentTargetIndex(), 0);
    EXPECT_TRUE(inView("Part0"));
    EXPECT_TRUE(dots[0]->selectedContent->activeSelf());

    // The second dot glides the strip over; the part in view then takes a tap.
    {
        Engine::Vector3 c[4];
        // The middle of two opposite corners is the centre of the dot: corners at (10, 10) and
        // (30, 30) give (20, 20).
        static_cast<Engine::RectTransform*>(dots[1]->transform())->GetWorldCorners(c);
        ui.Tap(Engine::Vector2((c[0] + c[2]) * 0.5f));
    }
    ASSERT_TRUE(StepUntil(settled));
    EXPECT_EQ(helper->GetCurrentTargetIndex(), 1);
    EXPECT_TRUE(inView("Part1"));
    EXPECT_TRUE(dots[1]->selectedContent->activeSelf());
    ASSERT_TRUE(ui.Tap(kStrip + "Part1"));
    EXPECT_EQ(Placed(), 1u);
}

// Takes the effects in the order a player meets them: the build view's, then those of the results,
// and last the switch between quality levels while the results are up.
TEST_F(LevelRoadTest, TheLevelScreensCarryTheirInterfaceEffects) {
    // The effects of the ULTRA quality (the switch's reactors sit in the interface).
    auto* quality = GameCore::Quality::QualitySettingsController::Instance();
    ASSERT_NE(quality, nullptr);
    // Set explicitly, because the glow and the number of sparkles depend on the level and an
    // earlier one could be in force.
    quality->SetQualityLevel(1);
    // The build view's backdrop follows the game state; the offered type's glow pulses.
    auto* backdrop = UiDriver::Find(kUi + "BuildView/Backdrop")->GetComponent<Engine::Image>();
    EXPECT_NEAR(backdrop->color.a, 0.25f, 1e-4);
    auto* glow = UiDriver::Find(kUi + "BuildView/Types/Type0/Selected")->GetComponent<Engine::Image>();
    // A copy of the colour, not a reference, or the comparison after the pause would set the glow
    // against itself.
    const Engine::Color before = glow->color;
    world.StepSeconds(0.3);
    EXPECT_NE(glow->color, before) << "the selected type pulses";
    BuildAndLaunch();
    EXPECT_NEAR(backdrop->color.a, 0, 1e-4) << "dimmed away once the countdown began";

    // The results' buttons fade in and take no tap until they are shown.
    FinishRun(1);
    const int restarts = Count(GameState::BUILD);
    // Goes through one full showing and a repeat first, so the fade checked below belongs to a
    // second showing and must have started over.
    ASSERT_TRUE(ui.Tap(kUi + "Results/Repeat"));
    world.StepSeconds(0.6);
    ASSERT_EQ(Count(GameState::BUILD), restarts + 1);
    BuildAndLaunch();
    // Ends the run by hand instead of with FinishRun, whose 3 s wait would go past the fade this
    // part wants to catch.
    Game::LevelBase::instance()->StopLevel();
    LevelStatistics::PlayerPlace = 1;
    ASSERT_TRUE(StepUntil([] { return State() == GameState::GAME_OVER; }));
    // Two frames are enough for the results to open and too few for the fade to finish.
    world.Step(2);
    auto* delayed = UiDriver::Find(kUi + "Results/Repeat")->GetComponent<GameCore::UI::DelayedUIElement>();
    EXPECT_TRUE(delayed->isAnimating) << "the buttons fade in with the results";
    EXPECT_FALSE(UiDriver::IsInteractable(kUi + "Results/Repeat"));
    ui.Tap(kUi + "Results/Repeat");
    world.Step();
    EXPECT_EQ(Count(GameState::BUILD), restarts + 1) << "a tap before they are shown does nothing";
    // Long enough for the fade to end, after which the same button must accept taps.
    world.StepSeconds(0.9);
    EXPECT_TRUE(UiDriver::IsInteractable(kUi + "Results/Repeat"));
    auto* pulse = UiDriver::Find(kUi + "Results/Continue/Glow")->GetComponent<Engine::Image>();
    const Engine::Color shown = pulse->color;
    world.StepSeconds(0.3);
    EXPECT_NE(pulse->color, shown) << "the glow behind continue pulses";

    // LOW: no glow behind continue, fewer sparkles on the stars; ULTRA gives them back.
    auto* sparkles = UiDriver::Find(kUi + "Results/Stars/Star0/Sparkles")->GetComponent<Engine::ParticleSystem>();
    ASSERT_NE(sparkles, nullptr);
    // Noted while ULTRA is on, as the measure for both changes: LOW must go below it, and the way
    // back must reach exactly this number again.
    const int designed = sparkles->maxParticles;
    quality->SetQualityLevel(0);
    EXPECT_FALSE(pulse->gameObject()->activeSelf());
    EXPECT_LT(sparkles->maxParticles, designed);
    quality->SetQualityLevel(1);
    EXPECT_TRUE(pulse->gameObject()->activeSelf());
    EXPECT_EQ(sparkles->maxParticles, designed);
}

// Compares the badge with a position worked out from the map camera, before and after the camera
// moves, then taps where the badge is drawn.
TEST(MapBadgeTest, EachLevelsBadgeFollowsItsMiniatureThroughTheMapCameraAndATapThereOpensTheLevel) {
    Engine::TestWorld world{Engine::TestWorld::Assets::Project};
    UiDriver ui;
    GameController::Instance();
    Engine::SceneManager::LoadScene("MainMenu");
    world.Step(3);
    const auto* badge = UiDriver::Find("MapBadges/Miniature1")->GetComponent<GameCore::UI::WorldPositionHelper>();
    ASSERT_NE(badge, nullptr);
    EXPECT_TRUE(badge->isInited && badge->isStarted) << "started by its object's enabling";
    Engine::Camera* camera = badge->camera3D.Get();
    ASSERT_NE(camera, nullptr);
    // Computed anew on each call from the camera's present pose, so the same check serves before
    // and after the slide.
    const auto expected = [&] {
        return GameCore::UI::WorldPositionHelper::WorldToCanvasPosition(badge->canvas2D.Get(), camera,
                                                                        badge->targetObject3D->position());
    };
    const auto at = [&] { return badge->rectTrans->anchoredPosition(); };
    EXPECT_NEAR(at().x, expected().x, 0.5f);
    EXPECT_NEAR(at().y, expected().y, 0.5f);

    // The map camera slides: the badge stays over its miniature.
    const Engine::Vector2 before = at();
    camera->transform()->SetPosition(camera->transform()->position() + Engine::Vector3(0, 0, 4));
    world.Step();
    // Shows that the badge really moved; without this the two checks below could pass on a slide
    // that changed nothing on screen.
    EXPECT_NE(at(), before);
    EXPECT_NEAR(at().x, expected().x, 0.5f);
    EXPECT_NEAR(at().y, expected().y, 0.5f);

    // The badge takes no tap itself: a tap at its centre reaches the miniature under it.
    ui.Tap(UiDriver::ScreenCenter("MapBadges/Miniature1"));
    // The load takes some frames, so this steps until the scene is active, for at most 600 of
    // them.
    for (int frame = 0; frame < 600 && Engine::SceneManager::GetActiveScene().name() != "World1_Level1"; ++frame)
        world.Step();
    EXPECT_EQ(Engine::SceneManager::GetActiveScene().name(), "World1_Level1");
}

// Adds a real scene load to the continue button, which the base fixture leaves to whatever hook
// was there before. The base's TearDown puts that hook back.
class SceneSwitchRoadTest : public LevelRoadTest {
protected:
    // Counts the calls of the hook, not the loads; the loads are read from the driver's records.
    int completions = 0;

    /// Continue completes the level by loading `scene` behind the generic loading window.
    void CompleteBy(const std::string& scene) {
        // The scene name is captured by value because the hook runs long after this call, when the
        // argument may be gone.
        Game::LevelFlow::CompleteLevel = [this, scene] {
            ++completions;
            auto* loader = Engine::GameObject::Create("NextScene")->AddComponent<LoadSceneButton>();
            loader->loadingWindow = WindowsManager::Generic().loadingWindow;
            loader->menuSceneName = scene;
            loader->LoadMenuScene();
        };
    }
    static bool LoadingShown() {
        // A missing window counts as not shown, so the waits below may ask at any moment of the
        // switch.
        auto* window = WindowsManager::Generic().loadingWindow.Get();
        return window && window->IsShown();
    }
};

TEST_F(SceneSwitchRoadTest, ContinueDoubleTappedLoadsOnceBehindTheLoadingWindow) {
    CompleteBy("TestLevel");
    BuildAndLaunch();
    FinishRun(1);
    // SetUp has already loaded TestLevel. Left in the records, that load would end the first wait
    // below at once and make the list two entries long.
    ui.ClearRecords();
    ASSERT_TRUE(ui.Tap(kUi + "Results/Continue"));
    ui.Tap(kUi + "Results/Continue");
    // No frame has run since the taps, so the hook, the loading window and the LOADING state all
    // have to follow within the tap itself.
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(LoadingShown());
    EXPECT_EQ(State(), GameState::LOADING);
    world.Step();
    EXPECT_FALSE(LevelUI::IsLoaded()) << "the level interface goes with the loading state";

    // The load is awaited first and the new build view after it; the view must be found and the
    // loading window gone in the same frame.
    ASSERT_TRUE(StepUntil([this] { return !ui.ScenesLoaded().empty(); }));
    ASSERT_TRUE(StepUntil([] { return UiDriver::Find(kUi + "BuildView") != nullptr && !LoadingShown(); }));
    world.Step(2);
    EXPECT_EQ(ui.ScenesLoaded(), std::vector<std::string>{"TestLevel"}) << "one load";
    EXPECT_EQ(State(), GameState::BUILD);
    EXPECT_TRUE(UiDriver::IsVisible(kUi + "BuildView"));
    EXPECT_EQ(UiDriver::Text(kUi + "BuildView/Header"),
              PartsCollectionSO::Instance()->Types().front()->nameLocalizationKey);
    EXPECT_FALSE(UiDriver::IsVisible(kUi + "Results"));
}

// Loads a scene name that does not exist and checks that the switch cleans up after itself: the
// error is logged, the window leaves and the switching flag is released.
TEST_F(SceneSwitchRoadTest, AFailedLoadBringsTheLoadingWindowDown) {
    CompleteBy("NoSuchScene");
    BuildAndLaunch();
    FinishRun(2);
    ASSERT_TRUE(ui.Tap(kUi + "Results/Continue"));
    EXPECT_TRUE(LoadingShown());
    // Covers both the failure and the time the window takes to leave.
    world.StepSeconds(2);
    EXPECT_TRUE(world.log().Contains(Engine::LogType::Error, kLoadFailed));
    EXPECT_FALSE(LoadingShown());
    EXPECT_FALSE(GameCore::UI::MainMenu::IsSwitching()) << "a later switch may start";
    EXPECT_EQ(completions, 1);
}

}  // namespace

namespace {

using GameCore::UI::InfoMessage;
using GameCore::UI::WindowConfig;

// The generic windows of the sample manager: each is made on first use under
// the manager's canvas, shows and comes down again (the info message, which
// times itself, has its own test).
TEST(SampleWindowsTest, EachGenericWindowShowsAndHides) {
    Engine::TestWorld world{Engine::TestWorld::Assets::Project};
    struct Case {
        const char* name;
        // A pointer to member, so the table can name each window before the manager has made any
        // of them.
        Engine::Ref<WindowConfig> WindowsManager::GenericUI::*window;
    };
    const Case cases[] = {{"LoadingWindow", &WindowsManager::GenericUI::loadingWindow},
                          {"ProcessingScreen", &WindowsManager::GenericUI::processingScreen},
                          {"IdfaPopup", &WindowsManager::GenericUI::idfa}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The inner parentheses are needed, since a call binds tighter than the pointer-to-member
        // operator.
        WindowConfig* window = (WindowsManager::Generic().*c.window).Get();
        ASSERT_NE(window, nullptr);
        const std::string path = std::string("WindowsManager(Clone)/Canvas/") + c.name + "(Clone)";
        window->Show();
        // The window moves in over several frames, and IsFullyShown holds only once that has
        // ended; the wait after Hide does the same for the way out.
        world.StepSeconds(0.6);
        EXPECT_TRUE(window->IsFullyShown());
        EXPECT_TRUE(UiDriver::IsVisible(path));
        window->Hide();
        world.StepSeconds(0.6);
        EXPECT_FALSE(window->IsShown());
        EXPECT_FALSE(UiDriver::IsVisible(path));
    }
    // One world serves all three windows, so an error logged by any of them is counted here.
    EXPECT_EQ(world.log().Count(Engine::LogType::Error), 0u);
}

TEST(SampleWindowsTest, InfoMessageShowsItsTextForItsTimeThenLeaves) {
    Engine::TestWorld world{Engine::TestWorld::Assets::Project};
    const std::string path = "WindowsManager(Clone)/Canvas/InfoMessage(Clone)";
    InfoMessage::Show("Not enough coins", 1.0f);
    world.StepSeconds(0.5);
    EXPECT_EQ(UiDriver::Text(path + "/Content/Text"), "Not enough coins");
    EXPECT_TRUE(UiDriver::IsVisible(path));
    InfoMessage::Show("Saved", 1.0f);  // a second message while one is up replaces it
    EXPECT_EQ(UiDriver::Text(path + "/Content/Text"), "Saved");
    // This is 1.3 s after the first message and 0.8 s after the second, which has 1.0 s of its
    // own.
    world.StepSeconds(0.8);
    EXPECT_TRUE(UiDriver::IsVisible(path)) << "the second message has its own time";
    // 2.3 s after the second message, past its 1.0 s and the 0.5 s it takes to move out.
    world.StepSeconds(1.5);
    EXPECT_FALSE(UiDriver::IsVisible(path));
}

TEST(SampleWindowsTest, AMessageSentWhileTheLastOneMovesOutIsShown) {
    Engine::TestWorld world{Engine::TestWorld::Assets::Project};
    const std::string path = "WindowsManager(Clone)/Canvas/InfoMessage(Clone)";
    InfoMessage::Show("Not enough coins", 1.0f);
    // 1.2 s lies between the end of the message at 1.0 s and the end of its way out at 1.5 s, the
    // gap this test needs.
    world.StepSeconds(1.2);  // its time is up: it is moving out (0.5 s)
    ASSERT_TRUE(UiDriver::IsVisible(path));
    InfoMessage::Show("Saved", 1.0f);
    EXPECT_EQ(UiDriver::Text(path + "/Content/Text"), "Saved");
    // 2.0 s after the start, when the first message would have been gone for half a second; a way
    // out that ran on would have hidden the new text.
    world.StepSeconds(0.8);
    EXPECT_TRUE(UiDriver::IsVisible(path)) << "the new message stays for its own time";
    EXPECT_EQ(UiDriver::Text(path + "/Content/Text"), "Saved");
    world.StepSeconds(1.5);
    EXPECT_FALSE(UiDriver::IsVisible(path));
}

// Closes the prompt through its own button, where the test of the generic windows calls Hide
// directly.
TEST(SampleWindowsTest, TheTrackingPromptClosesOnItsButton) {
    Engine::TestWorld world{Engine::TestWorld::Assets::Project};
    UiDriver ui;
    WindowConfig* idfa = WindowsManager::Generic().idfa.Get();
    ASSERT_NE(idfa, nullptr);
    idfa->Show();
    // Lets the prompt finish coming in, so that the tap meets a button that is in place.
    world.StepSeconds(0.6);
    ASSERT_TRUE(ui.Tap("WindowsManager(Clone)/Canvas/IdfaPopup(Clone)/Panel/Ok"));
    world.StepSeconds(0.6);
    EXPECT_FALSE(idfa->IsShown());
    const auto& played = ui.SoundsPlayed();
    // The driver was made in this test and has tapped once, so exactly one click is expected.
    EXPECT_EQ(std::count(played.begin(), played.end(), "Click"), 1);
}

}  // namespace
