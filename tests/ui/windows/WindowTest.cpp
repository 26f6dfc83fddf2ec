/*
 * Tests windows that are opened through a config asset, which creates its window from a template
 * on the first Show and raises its own events next to the window's virtual hooks. Hooks and events
 * write to one shared journal, so their order can be compared as a single list. SetUp registers
 * the test window's type, writes the JSON assets and then loads the config, whose listeners stay
 * attached for the test. The tests step time around the length of the animation to look at a
 * window before and after a move ends.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/data/Resources.h"
#include "engine/scene/Scene.h"
#include "engine/core/TypeRegistry.h"
#include "engine/testing/TestWorld.h"
#include "ui/windows/Window.h"

namespace {

using Engine::GameObject;
using GameCore::UI::Window;
using GameCore::UI::WindowConfig;
using GameCore::UI::WindowsManager;
using Lines = std::vector<std::string>;

// Shared by the windows and the asset's listeners, and it outlives a single test, so SetUp clears
// it.
Lines& Journal() {
    static Lines lines;
    return lines;
}

/// A window that writes its hooks to the journal.
class JournalWindow : public Window {
protected:
    void OnShow() override { Journal().push_back("hook show"); }
    void OnShown() override { Journal().push_back("hook shown"); }
    void OnHide() override { Journal().push_back("hook hide"); }
    void OnHidden() override { Journal().push_back("hook hidden"); }
};

// infoMessage names the same asset that the fixture loads, so a test can compare the two pointers.
const char* kManager = R"({ "objects": [ { "name": "WindowsManager",
  "components": [ { "type": "GameCore.UI.WindowsManager",
                    "fields": { "generic": { "infoMessage": { "asset": "UI/TestWindow" } } } } ],
  "children": [ { "name": "Canvas" } ] } ] })";

const char* kWindowAsset = R"({ "type": "GameCore.UI.WindowConfig", "name": "TestWindow",
  "fields": { "windowTemplate": { "asset": "UI/TestWindowTemplate" } } })";

// Game states are switched off for this animation, so it moves only when the window is shown or
// hidden.
const char* kWindowTemplate = R"({ "objects": [ { "name": "TestWindow",
  "components": [ { "type": "GameCore.UI.UiAnimation",
                    "fields": { "UseGameStateToShowHide": false, "HidePos": [0, -800, 0] } },
                  { "type": "Tests.JournalWindow" } ] } ] })";

class WindowTest : public ::testing::Test {
protected:
    Engine::TestWorld world;
    WindowConfig* asset = nullptr;

    void SetUp() override {
        // The template refers to this type by name, so it must be registered before the first Show
        // builds the window.
        Engine::TypeRegistry::Class<JournalWindow>("Tests.JournalWindow").Base<Window>();
        Journal().clear();
        world.WriteAsset("Resources/UI/WindowsManager.json", kManager);
        world.WriteAsset("Resources/UI/TestWindow.json", kWindowAsset);
        world.WriteAsset("Resources/UI/TestWindowTemplate.json", kWindowTemplate);
        world.WriteAsset("Scenes/Other.json", R"({ "objects": [ { "name": "Other" } ] })");
        asset = Engine::Resources::Load<WindowConfig>("UI/TestWindow");
        ASSERT_NE(asset, nullptr);
        asset->StartShow.Add([] { Journal().push_back("StartShow"); });
        asset->Shown.Add([] { Journal().push_back("Shown"); });
        asset->StartHide.Add([] { Journal().push_back("StartHide"); });
        asset->Hidden.Add([] { Journal().push_back("Hidden"); });
    }
};

TEST_F(WindowTest, FirstShowCreatesTheWindowUnderTheManagerCanvasAndRaisesOnlyShowEvents) {
    EXPECT_FALSE(asset->IsLoaded());
    asset->Show();
    ASSERT_TRUE(asset->IsLoaded());
    EXPECT_EQ(asset->window->transform()->parent(), WindowsManager::Instance()->parent.Get());
    EXPECT_EQ(WindowsManager::Generic().infoMessage.Get(), asset);
    // At 0.45 s the move is still running, so only the start entries are there. At 0.45 + 0.1 =
    // 0.55 s it has ended. In each pair the hook comes before the event.
    world.StepSeconds(0.45);
    EXPECT_EQ(Journal(), (Lines{"hook show", "StartShow"}));
    world.StepSeconds(0.1);
    EXPECT_EQ(Journal(), (Lines{"hook show", "StartShow", "hook shown", "Shown"}));

    asset->Show();  // already shown: nothing
    world.StepSeconds(0.6);
    EXPECT_EQ(Journal().size(), 4u);
}

TEST_F(WindowTest, DelayedHideKeepsTheWindowUpThenHidesAndDisablesIt) {
    asset->Show();
    world.StepSeconds(0.6);
    Journal().clear();

    // Nothing may happen during the 0.5 s delay, hence the empty journal at 0.45 s. By 0.45 + 0.6
    // = 1.05 s the wait and the move are both over.
    asset->Hide(0.5f, 0.5f);
    world.StepSeconds(0.45);
    EXPECT_TRUE(Journal().empty());
    EXPECT_TRUE(asset->window->gameObject()->activeSelf());
    world.StepSeconds(0.6);
    EXPECT_EQ(Journal(), (Lines{"hook hide", "StartHide", "hook hidden", "Hidden"}));
    EXPECT_FALSE(asset->window->gameObject()->activeSelf());
    EXPECT_FALSE(asset->window->enabled());
    EXPECT_FALSE(asset->IsShown());
}

TEST_F(WindowTest, ManagerIsMadeOnceFromItsTemplateAndSurvivesSceneLoads) {
    WindowsManager* manager = WindowsManager::Instance();
    ASSERT_NE(manager, nullptr);
    asset->Show();
    // The new scene contains neither manager nor window, so whatever is found afterwards has
    // survived the load.
    Engine::SceneManager::LoadScene("Other");
    world.Step(2);
    EXPECT_EQ(WindowsManager::Instance(), manager);
    EXPECT_TRUE(asset->IsLoaded());
    // The same pointer alone would not rule out a second manager beside the first; the count does.
    EXPECT_EQ(GameCore::Utils::FindObjectsOfType<WindowsManager>().size(), 1u);
}

TEST_F(WindowTest, MissingTemplateIsReportedInsteadOfCrashing) {
    // Created in code, so its windowTemplate was never set. Show() must log an error and leave the
    // config unloaded.
    auto* broken = Engine::ScriptableObject::CreateInstance<WindowConfig>();
    broken->Show();
    EXPECT_FALSE(broken->IsLoaded());
    EXPECT_TRUE(world.log().Contains(Engine::LogType::Error, "names no window template"));
}

}  // namespace
