/*
 * Drives scene switches that run behind a loading window, an animated loading title, a colour
 * gradient and a waiting screen, all on the test world's simulated time. A switch test writes the
 * window assets and any target scene, makes a request, and then steps the clock to see when the
 * window rises, the scene loads and the window falls. Only one switch may run at a time, and a
 * failed one has to release that lock. The title tests compare vertices with a copy taken from the
 * layout before the animation touched it. The waiting screen test counts callbacks, since each
 * caller must be answered exactly once.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/data/Resources.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/Label.h"
#include "engine/scene/Scene.h"
#include "engine/testing/TestWorld.h"
#include "game_framework/GameController.h"
#include "tests/gameplay/progression/ProgressionContent.h"
#include "engine/scene/GameObject.h"
#include "ui/windows/LoadingScreens.h"
#include "ui/windows/UiAnimation.h"

namespace {

using GameCore::GameController;
using GameCore::GameState;
using ColorGradient = Engine::Gradient;
using GameCore::UI::LoadingTitle;
using GameCore::UI::LoadSceneButton;
using GameCore::UI::MainMenu;
using GameCore::UI::WindowConfig;
using GameCore::UI::WindowsManager;

// The three assets form a chain: the manager's loadingWindow names UI/LoadingWindow, and that
// config names UI/LoadingWindowTemplate. Each path has to match the file name used in SetUp, or
// the link breaks.
const char* kManager = R"({ "objects": [ { "name": "WindowsManager",
  "components": [ { "type": "GameCore.UI.WindowsManager",
                    "fields": { "generic": { "loadingWindow": { "asset": "UI/LoadingWindow" } } } } ] } ] })";

const char* kLoadingAsset = R"({ "type": "GameCore.UI.WindowConfig", "name": "LoadingWindow",
  "fields": { "windowTemplate": { "asset": "UI/LoadingWindowTemplate" } } })";

// The animation ignores the game state, so the window moves only when it is told to, even though a
// switch sets the state to LOADING.
const char* kLoadingTemplate = R"({ "objects": [ { "name": "LoadingWindow",
  "components": [ { "type": "GameCore.UI.UiAnimation",
                    "fields": { "UseGameStateToShowHide": false, "HidePos": [0, -800, 0] } },
                  { "type": "GameCore.UI.LoadingPage" } ] } ] })";

class SceneSwitchTest : public ::testing::Test {
protected:
    Engine::TestWorld world;
    WindowConfig* loading = nullptr;
    int loads = 0;

    void SetUp() override {
        world.WriteAsset("Resources/UI/WindowsManager.json", kManager);
        world.WriteAsset("Resources/UI/LoadingWindow.json", kLoadingAsset);
        world.WriteAsset("Resources/UI/LoadingWindowTemplate.json", kLoadingTemplate);
        // Loaded by the same path the manager's loadingWindow field names, so asking this config
        // whether it is shown answers for the window that MainMenu raises.
        loading = Engine::Resources::Load<WindowConfig>("UI/LoadingWindow");
        ASSERT_NE(loading, nullptr);
        // Counts every scene that finishes loading. It stays at 0 while a switch still waits for
        // its window, and exposes a request that wrongly started a second load.
        Engine::SceneManager::sceneLoaded().Add([this](Engine::Scene, Engine::LoadSceneMode) { ++loads; });
    }

    void WriteMenuScene() { world.WriteAsset("Scenes/MainMenu.json", R"({ "objects": [ { "name": "Map" } ] })"); }
    static std::string ActiveScene() { return Engine::SceneManager::GetActiveScene().name(); }
};

// Checks a switch along its timeline: at 0.4 s the window is still rising and nothing has loaded,
// by 0.7 s the menu is active, and by 1.3 s the window is down and the switch is over.
TEST_F(SceneSwitchTest, MainMenuLoadsBehindTheLoadingWindowThenHidesIt) {
    WriteMenuScene();
    MainMenu::LoadMainMenu();
    EXPECT_TRUE(loading->IsShown());
    EXPECT_EQ(GameController::Instance().CurrentGameState(), GameState::LOADING);
    world.StepSeconds(0.4);
    EXPECT_EQ(loads, 0);  // the scene waits for the window
    world.StepSeconds(0.3);
    EXPECT_EQ(ActiveScene(), "MainMenu");
    world.StepSeconds(0.6);
    EXPECT_FALSE(loading->IsShown());
    EXPECT_FALSE(MainMenu::IsSwitching());
}

// The window is raised and given 0.6 s to arrive before the request. Two frames are then enough
// for the load, where a window still to be raised would hold it back for more than 0.4 s.
TEST_F(SceneSwitchTest, WindowAlreadyShownDoesNotHoldTheLoadBack) {
    WriteMenuScene();
    loading->Show();
    world.StepSeconds(0.6);
    MainMenu::LoadMainMenu();
    world.Step(2);
    EXPECT_EQ(ActiveScene(), "MainMenu");
}

// Asks again both in the same frame and 0.3 s into the switch. Extra requests are dropped, not
// queued, so even two seconds later the count is 1.
TEST_F(SceneSwitchTest, RequestsDuringASwitchStartNoSecondLoad) {
    WriteMenuScene();
    MainMenu::LoadMainMenu();
    MainMenu::LoadMainMenu();
    world.StepSeconds(0.3);
    MainMenu::LoadMainMenu();
    world.StepSeconds(2);
    EXPECT_EQ(loads, 1);
    // Once the switch has ended, a new one may start.
    MainMenu::LoadMainMenu();
    world.StepSeconds(2);
    EXPECT_EQ(loads, 2);
}

TEST_F(SceneSwitchTest, FailedLoadIsReportedAndTheLoadingWindowComesDown) {
    // No "MainMenu" scene exists.
    MainMenu::LoadMainMenu();
    world.StepSeconds(2);
    EXPECT_TRUE(world.log().Contains(Engine::LogType::Error, "Something went wrong, did you load correct scene?"));
    EXPECT_FALSE(loading->IsShown());
    // The flag has to be cleared on failure too, because a switch left marked as running would
    // turn away every later request.
    EXPECT_FALSE(MainMenu::IsSwitching());
}

// This button carries its own window and scene name instead of taking them from the windows
// manager. The failed load comes first, so the second half proves that the same button can be used
// again afterwards.
TEST_F(SceneSwitchTest, SceneButtonLoadsTheMenuSceneAndRecoversFromAFailure) {
    auto* button = Engine::GameObject::Create("Button")->AddComponent<LoadSceneButton>();
    button->loadingWindow = loading;
    button->menuSceneName = "Missing";
    button->LoadMenuScene();
    world.StepSeconds(2);
    EXPECT_TRUE(world.log().Contains(Engine::LogType::Error, "Something went wrong, did you load correct scene?"));
    EXPECT_FALSE(loading->IsShown());

    WriteMenuScene();
    button->menuSceneName = "MainMenu";
    button->LoadMenuScene();
    world.StepSeconds(0.6);
    world.Step(3);
    EXPECT_EQ(ActiveScene(), "MainMenu");
    world.StepSeconds(0.6);  // hides after 0.5 s, at once
    EXPECT_FALSE(loading->IsShown());
}

// ---- the open level ----

/// World "A" with levels A1, A2, A3; the stored current level is `index`.
void WriteWorld(const Engine::TestWorld& world, int index) {
    ProgressionTest::WriteContent(world, {{"A", {{"A1", 1}, {"A2", 1}, {"A3", 1}}, true}});
    // Stored before the switch is requested, as the open level is picked from this saved index.
    Engine::PlayerPrefs::SetInt("ALevelsConfigIndex", index);
}

// Adds parameters to the scene switch fixture: each pair holds the stored index and the scene
// expected to open.
class OpenLevelTest : public SceneSwitchTest, public ::testing::WithParamInterface<std::pair<int, const char*>> {};

TEST_P(OpenLevelTest, LoadsTheCurrentLevelBehindTheLoadingWindow) {
    WriteWorld(world, GetParam().first);
    MainMenu::LoadOpenLevel();
    EXPECT_TRUE(loading->IsShown());
    EXPECT_EQ(GameController::Instance().CurrentGameState(), GameState::LOADING);
    world.StepSeconds(2.5);
    EXPECT_EQ(ActiveScene(), GetParam().second);
    EXPECT_FALSE(loading->IsShown());
}

// World A has three levels, so the last valid index is 2 and a stored 7 opens A3. As A3 is
// expected twice, the case's index is added to the name, giving A1_0, A3_1 and A3_2; GoogleTest
// requires unique names.
INSTANTIATE_TEST_SUITE_P(Levels, OpenLevelTest,
                         ::testing::Values(std::pair<int, const char*>{0, "A1"}, std::pair<int, const char*>{2, "A3"},
                                           std::pair<int, const char*>{7, "A3"}),  // an index past the end is clamped
                         [](const auto& info) { return std::string(info.param.second) + "_" + std::to_string(info.index); });

TEST_F(SceneSwitchTest, OpenLevelWaitsForARunningSwitch) {
    // Index 1 stands for A2, so a level request carried out late would end in a different scene
    // from the menu and be noticed.
    WriteWorld(world, 1);
    MainMenu::LoadMainMenu();
    MainMenu::LoadOpenLevel();
    world.StepSeconds(2.5);
    EXPECT_EQ(ActiveScene(), "MainMenu") << "the level request made during the switch is dropped";
    EXPECT_FALSE(loading->IsShown());
    MainMenu::LoadOpenLevel();
    world.StepSeconds(2.5);
    EXPECT_EQ(ActiveScene(), "A2");
}

// No content is written, so there is no level to pick. The request must end with an error and no
// window, or the player would be left behind a loading screen that has nothing to wait for.
TEST_F(SceneSwitchTest, OpenLevelWithoutWorldsLoadsNothing) {
    MainMenu::LoadOpenLevel();
    world.StepSeconds(1);
    EXPECT_EQ(loads, 0);
    EXPECT_FALSE(loading->IsShown());
    EXPECT_TRUE(world.log().Contains(Engine::LogType::Error, "There is no open level to load"));
}

// ---- the animated title ----

class LoadingTitleTest : public ::testing::Test {
protected:
    Engine::TestWorld world;
    Engine::Label* label = nullptr;
    LoadingTitle* title = nullptr;

    /// A title over "AB C" (four characters, three visible), x moving by 10·t,
    /// y by 100·t, the colour from black at 0 to white at 1.
    void Make(float duration) {
        Engine::GameObject* object = Engine::GameObject::Create("Title");
        label = object->AddComponent<Engine::Label>();
        label->SetText("AB C");
        // Copied before the title component is added, so it holds the untouched layout that
        // offsets are measured from.
        laidOut = label->vertices();
        title = object->AddComponent<LoadingTitle>();
        title->titleText = label;
        title->duration = duration;
        title->xOffset = Engine::AnimationCurve::Linear(0, 0, 1, 10);
        title->yOffset = Engine::AnimationCurve::Linear(0, 0, 1, 100);
        title->textGradient.colorKeys = {{Engine::Color(0, 0, 0, 1), 0}, {Engine::Color(1, 1, 1, 1), 1}};
    }
    /// The offset of visible character `v` from its laid-out place.
    Engine::Vector3 Offset(size_t v) { return label->vertices()[4 * v + 2] - laidOut[4 * v + 2]; }

    // Holds four vertices per visible character; the space has none, so "C" is visible character 2
    // although it is character 3 of the text. Its measured vertex is 4 * 2 + 2 = 10. A test that
    // changes the text has to take this copy again.
    std::vector<Engine::Vector3> laidOut;
};

struct PhaseCase {
    const char* name;
    float duration;
    int frames;
    // expected phases of the three visible characters (indices 0, 1, 3 of 4)
    float phases[3];
};

class LoadingTitlePhaseTest : public LoadingTitleTest, public ::testing::WithParamInterface<PhaseCase> {};

TEST_P(LoadingTitlePhaseTest, EachCharacterMovesAndColoursAtItsOwnPhase) {
    const PhaseCase& c = GetParam();
    Make(c.duration);
    world.Step(c.frames, 0.05);
    const float elapsed = title->TimeCounter();
    ASSERT_NEAR(elapsed, 0.05f * static_cast<float>(c.frames), 1e-4f);
    for (size_t v = 0; v < 3; ++v) {
        SCOPED_TRACE(v);
        const Engine::Vector3 offset = Offset(v);
        EXPECT_NEAR(offset.x, 10 * c.phases[v], 1e-3f);
        EXPECT_NEAR(offset.y, 100 * c.phases[v], 1e-2f);
        EXPECT_NEAR(offset.z, 0, 1e-6f);
        // All four corners of a character must share its colour. Red alone is enough, because the
        // gradient runs through greys.
        for (size_t k = 0; k < 4; ++k) EXPECT_NEAR(label->vertexColors()[4 * v + k].r, c.phases[v], 1e-3f);
    }
    EXPECT_GT(label->vertexUpdates(), 0);
}

// With duration 0 the characters move together. With duration 2 neighbours are 0.5 apart, so "B"
// and "C", two places from each other, land on the same phase of 0.55.
INSTANTIATE_TEST_SUITE_P(
    Phases, LoadingTitlePhaseTest,
    ::testing::Values(PhaseCase{"SpreadOverOneUnit", 1.0f, 2, {0.1f, 0.35f, 0.85f}},
                      PhaseCase{"WrapsPastOne", 1.0f, 6, {0.3f, 0.55f, 0.05f}},
                      PhaseCase{"NoSpread", 0.0f, 4, {0.2f, 0.2f, 0.2f}},
                      PhaseCase{"SpreadOverTwoUnits", 2.0f, 1, {0.05f, 0.55f, 0.55f}}),
    [](const auto& info) { return std::string(info.param.name); });

// A constant curve makes the right offset 5 on every frame. Adding to the already moved vertices
// instead of starting from the layout would reach 50 after ten frames.
TEST_F(LoadingTitleTest, OffsetsDoNotAccumulateOverFrames) {
    Make(0);
    title->xOffset = Engine::AnimationCurve::Constant(0, 1, 5);
    title->yOffset = Engine::AnimationCurve::Constant(0, 1, 0);
    world.Step(10, 0.05);
    EXPECT_NEAR(Offset(0).x, 5, 1e-4f);
    EXPECT_NEAR(Offset(2).x, 5, 1e-4f);
}

TEST_F(LoadingTitleTest, ANewTextIsAnimatedFromItsOwnLayout) {
    Make(0);
    title->xOffset = Engine::AnimationCurve::Constant(0, 1, 5);
    title->yOffset = Engine::AnimationCurve::Constant(0, 1, 0);
    world.Step(3, 0.05);
    label->SetText("Loading");
    // The baseline is taken again before the next frame moves the new text. "Loading" has no
    // space, so all seven characters have vertices.
    laidOut = label->vertices();
    ASSERT_EQ(laidOut.size(), 7u * 4u);
    world.Step(2, 0.05);
    for (size_t v = 0; v < 7; ++v) EXPECT_NEAR(Offset(v).x, 5, 1e-4f) << v;
}

// Five frames bring the clock to 0.25 s. After switching off and on it must read 0, so the next
// frame gives an offset of 0.5 and not 3.
TEST_F(LoadingTitleTest, EnablingAgainRestartsTheClock) {
    Make(1);
    world.Step(5, 0.05);
    title->SetEnabled(false);
    title->SetEnabled(true);
    EXPECT_EQ(title->TimeCounter(), 0);
    world.Step(1, 0.05);
    EXPECT_NEAR(Offset(0).x, 10 * 0.05f, 1e-3f);
}

// A gradient without keys gives white. Between keys all channels blend, alpha included: 0.4 lies
// halfway between 0.2 and 0.6, so red, blue and alpha are each 0.5. Outside the keys the nearest
// one holds.
TEST(ColorGradientTest, BlendsBetweenKeysAndHoldsTheEnds) {
    ColorGradient gradient;
    EXPECT_EQ(gradient.Evaluate(0.5f), Engine::Color::White());
    gradient.colorKeys = {{Engine::Color(1, 0, 0, 1), 0.2f}, {Engine::Color(0, 0, 1, 0), 0.6f}};
    struct Case { float t; Engine::Color expected; };
    for (const Case& c : {Case{0, {1, 0, 0, 1}}, Case{0.2f, {1, 0, 0, 1}}, Case{0.4f, {0.5f, 0, 0.5f, 0.5f}},
                          Case{0.6f, {0, 0, 1, 0}}, Case{1, {0, 0, 1, 0}}}) {
        SCOPED_TRACE(c.t);
        const Engine::Color got = gradient.Evaluate(c.t);
        EXPECT_NEAR(got.r, c.expected.r, 1e-5f);
        EXPECT_NEAR(got.b, c.expected.b, 1e-5f);
        EXPECT_NEAR(got.a, c.expected.a, 1e-5f);
    }
}

}  // namespace

namespace {

/// A waiting screen whose content is a plain animated panel (not state-driven).
class WaitingScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::GameObject* root = Engine::GameObject::Create("Waiting");
        Engine::GameObject* panel = Engine::GameObject::Create("Content", root->transform());
        content = panel->AddComponent<GameCore::UI::UiAnimation>();
        content->UseGameStateToShowHide = false;
        content->HidePos = Engine::Vector3(0, -500, 0);
        background = Engine::GameObject::Create("Background", root->transform());
        // Switched off while the waiting screen is added, so that content and backgroundContent
        // are assigned before it is enabled.
        root->SetActive(false);
        screen = root->AddComponent<GameCore::UI::WaitingScreen>();
        screen->content = content;
        screen->backgroundContent = background;
        root->SetActive(true);
        world.Step(2);
    }
    Engine::TestWorld world;
    GameCore::UI::UiAnimation* content = nullptr;
    Engine::GameObject* background = nullptr;
    GameCore::UI::WaitingScreen* screen = nullptr;
};

// Uses one counter for each group of calls, so a callback that is lost, repeated or given to the
// wrong caller shows up as a wrong number.
TEST_F(WaitingScreenTest, EveryCallerIsAnsweredOnceWhateverTheOrderOfShowsAndHides) {
    int hiddenAtOnce = 0;
    screen->Hide([&] { ++hiddenAtOnce; }, 0.2f, 0);
    EXPECT_EQ(hiddenAtOnce, 1) << "nothing to hide: answered at once";

    int shown = 0;
    screen->Show([&] { ++shown; }, /*showBackground=*/true, 0.2f);
    EXPECT_TRUE(background->activeSelf());
    // Still 0 directly after the call: a show that has to animate answers only when the animation
    // is done.
    EXPECT_EQ(shown, 0);
    world.StepSeconds(0.4);
    EXPECT_EQ(shown, 1);
    screen->Show([&] { ++shown; }, false, 0.2f);
    EXPECT_EQ(shown, 2) << "already shown: answered at once";

    int firstHide = 0, secondShow = 0;
    screen->Hide([&] { ++firstHide; }, 0.2f, 0);
    world.Step();
    // One frame into a 0.2 s hide, this show takes over. The interrupted hide must answer its
    // caller now, because its own end will not come.
    screen->Show([&] { ++secondShow; }, false, 0.2f);  // before the hide ended
    EXPECT_EQ(firstHide, 1) << "the superseded hide's caller is not lost";
    world.StepSeconds(0.5);
    EXPECT_EQ(secondShow, 1);
    world.StepSeconds(0.5);
    // Checked again after another half second, in case the abandoned hide still fires and answers
    // a second time.
    EXPECT_EQ(firstHide, 1);
    EXPECT_EQ(shown, 2);
}

}  // namespace
