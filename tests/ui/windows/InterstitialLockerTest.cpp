// The layer over the interface that swallows taps while an interstitial is coming.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/testing/TestWorld.h"
#include "engine/testing/UiDriver.h"
#include "engine/ui/Button.h"
#include "ui/windows/InterstitialUILocker.h"
#include "ui/windows/Window.h"

namespace {

/// The advert policy as a switch the test flips.
struct ScriptedNotice : UI::IInterstitialNotice {
    // Starts out false, so registering the notice blocks nothing until the test raises the flag
    // itself.
    bool willShow = false;
    bool InterstitialWillShow() const override { return willShow; }
};

TEST(InterstitialUILocker, TheInterfaceTakesNoTapWhileAnInterstitialIsAboutToShow) {
    Engine::TestWorld world;
    // The shipped designer assets beside a scene of the test's own.
    std::filesystem::copy(Engine::ProjectAssetsDir() / "Resources", world.assetsDir() / "Resources",
                          std::filesystem::copy_options::recursive);
    // Play has anchors 0 to 1 and no extra size, so it fills its parent and a tap reaches it
    // unless something in front takes it. The scene has no windows manager of its own, so the one
    // looked up below has to come from the copied resources.
    world.WriteAsset("Scenes/Menu.json", R"({ "objects": [
      { "name": "Menu", "transform": {"type": "Engine.RectTransform"},
        "components": [ {"type": "Engine.Canvas"}, {"type": "Engine.GraphicRaycaster"} ],
        "children": [ { "name": "Play",
            "transform": {"type": "Engine.RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
            "components": [ {"type": "Engine.Image"}, {"type": "Engine.Button"} ] } ] } ] })");
    Engine::SceneManager::LoadScene("Menu");
    ASSERT_NE(GameCore::UI::WindowsManager::Instance(), nullptr);
    ASSERT_NE(Engine::UiDriver::Find("WindowsManager(Clone)/InterstitialLocker"), nullptr)
        << "the shipped windows manager carries the locker";
    Engine::UiDriver ui;
    ui.Step();
    int clicks = 0;
    Engine::UiDriver::Find("Menu/Play")->GetComponent<Engine::Button>()->onClick.AddListener(
        Engine::Delegate<void()>([&] { ++clicks; }));

    ui.Tap("Menu/Play");
    EXPECT_EQ(clicks, 1) << "no policy registered: nothing is blocked";

    // The test keeps its own shared pointer, which lets it change the answer after the locker has
    // been given the notice.
    auto notice = std::make_shared<ScriptedNotice>();
    UI::InterstitialUILocker::SetPolicy(notice);
    notice->willShow = true;
    // The flag is raised before this frame, so the locker has a frame to act on it before the tap.
    ui.Step();
    ui.Tap("Menu/Play");
    EXPECT_EQ(clicks, 1) << "the locker swallows the tap";

    notice->willShow = false;
    ui.Step();
    ui.Tap("Menu/Play");
    // Exactly 2: the tap swallowed earlier is lost, not held back and delivered once the lock
    // lifts, which would give 3.
    EXPECT_EQ(clicks, 2);
}

}  // namespace
