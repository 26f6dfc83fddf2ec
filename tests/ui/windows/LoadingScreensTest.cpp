#include <gtest/gtest.h>

#include <string>

#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/testing/TestWorld.h"
#include "game_framework/GameController.h"
#include "ui/windows/LoadingScreens.h"

namespace {

using GameCore::GameController;
using GameCore::GameState;
using GameCore::UI::LoadSceneButton;
using GameCore::UI::MainMenu;
using GameCore::UI::WindowConfig;
using GameCore::UI::WindowsManager;

const char* kManager = R"({ "objects": [ { "name": "WindowsManager",
  "components": [ { "type": "GameCore.UI.WindowsManager",
                    "fields": { "generic": { "loadingWindow": { "asset": "UI/LoadingWindow" } } } } ] } ] })";

const char* kLoadingAsset = R"({ "type": "GameCore.UI.WindowConfig", "name": "LoadingWindow",
  "fields": { "windowTemplate": { "asset": "UI/LoadingWindowTemplate" } } })";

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
        loading = Engine::Resources::Load<WindowConfig>("UI/LoadingWindow");
        ASSERT_NE(loading, nullptr);
        Engine::SceneManager::sceneLoaded().Add([this](Engine::Scene, Engine::LoadSceneMode) { ++loads; });
    }

    void WriteMenuScene() { world.WriteAsset("Scenes/MainMenu.json", R"({ "objects": [ { "name": "Map" } ] })"); }
    static std::string ActiveScene() { return Engine::SceneManager::GetActiveScene().name(); }
};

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

TEST_F(SceneSwitchTest, WindowAlreadyShownDoesNotHoldTheLoadBack) {
    WriteMenuScene();
    loading->Show();
    world.StepSeconds(0.6);
    MainMenu::LoadMainMenu();
    world.Step(2);
    EXPECT_EQ(ActiveScene(), "MainMenu");
}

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
    EXPECT_FALSE(MainMenu::IsSwitching());
}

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

}  // namespace
