/*
 * Tests two parts of the interface against scenes written as JSON into a test world: the query for
 * an element under the pointer, and the sound switch that mirrors the audio setting. Assets are
 * written first, then the scene is loaded and stepped, and after that input is injected or state
 * is read. The pointer tests share one scene builder and differ in its arguments and in the input
 * position. The switch tests raise the button's click event directly and compare the sound
 * controller, the stored preference and the On and Off children.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/testing/TestWorld.h"
#include "engine/testing/UiDriver.h"
#include "game_framework/sound/Sounds.h"
#include "ui/windows/Buttons.h"
#include "ui/windows/Canvases.h"

namespace {

using GameCore::Sounds::SoundsController;
using GameCore::UI::MusicToggle;

// ---- pointer over the interface ----

/// A canvas with one 200 x 100 image at the bottom-left corner (0..200, 0..100);
/// `withEventSystem` adds the event system.
std::string PointerScene(bool withEventSystem, bool raycastTarget = true) {
    // The trailing comma belongs to the optional fragment, so the objects array is valid JSON with
    // and without the event system.
    std::string eventSystem = withEventSystem ? R"({ "name": "EventSystem", "components": [ {"type": "Engine.EventSystem"} ] },)" : "";
    return R"({ "objects": [ )" + eventSystem + R"(
      { "name": "Hud", "transform": {"type": "Engine.RectTransform"},
        "components": [ {"type": "Engine.Canvas"} ],
        "children": [
          { "name": "Panel",
            "transform": {"type": "Engine.RectTransform",
                          "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                     "sizeDelta": [200, 100], "anchoredPosition": [0, 0]}},
            "components": [ {"type": "Engine.Image", "fields": {"raycastTarget": )" +
           std::string(raycastTarget ? "true" : "false") + R"(}} ] } ] } ] })";
}

struct PointerCase {
    const char* name;
    bool eventSystem;
    bool raycastTarget;
    // Measured against the image's rectangle: {50, 50} lies inside 0..200 by 0..100, {500, 400}
    // outside it.
    Engine::Vector2 at;
    bool over;
};

class PointerOverUiTest : public ::testing::TestWithParam<PointerCase> {
protected:
    Engine::TestWorld world;
};

TEST_P(PointerOverUiTest, AnswersWhetherAnInterfaceElementIsUnderThePointer) {
    const PointerCase& c = GetParam();
    world.WriteAsset("Scenes/Hud.json", PointerScene(c.eventSystem, c.raycastTarget));
    Engine::SceneManager::LoadScene("Hud");
    world.Step();
    Engine::Input::InjectMouseMove(c.at);
    // A full step separates the injected move from the query, so the answer is read after a frame
    // has seen the new position.
    world.Step();
    EXPECT_EQ(UI::UIUtils::IsPointerOverUiObject(), c.over);
}

// The last two cases keep the first one's point {50, 50} and change one condition, so a false
// answer there comes from that condition and not from the position. The case names become part of
// the test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, PointerOverUiTest,
    ::testing::Values(PointerCase{"OverTheImage", true, true, {50, 50}, true},
                      PointerCase{"BesideTheImage", true, true, {500, 400}, false},
                      PointerCase{"ImageNotARaycastTarget", true, false, {50, 50}, false},
                      PointerCase{"NoEventSystem", false, true, {50, 50}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PointerOverUiTouchTest, TheFirstTouchCountsAsThePointer) {
    Engine::TestWorld world;
    world.WriteAsset("Scenes/Hud.json", PointerScene(true));
    Engine::SceneManager::LoadScene("Hud");
    world.Step();
    Engine::Input::InjectTouchDown(0, {60, 40});
    world.Step();
    EXPECT_TRUE(UI::UIUtils::IsPointerOverUiObject());
    // The same finger, 0, slides from {60, 40} inside the image to {600, 400} outside it. The
    // answer has to follow where the touch is now, not where it went down.
    Engine::Input::InjectTouchMove(0, {600, 400});
    world.Step();
    EXPECT_FALSE(UI::UIUtils::IsPointerOverUiObject());
}

// ---- sound switch ----

const char* kSoundsTemplate = R"({ "objects": [ { "name": "SoundsController",
  "components": [ {"type": "GameCore.Sounds.SoundsController"} ] } ] })";

const char* kToggleScene = R"({ "objects": [
  { "name": "Toggle", "components": [ {"type": "Engine.Button"},
      {"type": "GamePlay.GameUI.MusicToggle", "fields": {"onObject": {"ref": "Toggle/On"}, "offObject": {"ref": "Toggle/Off"}}} ],
    "children": [ {"name": "On"}, {"name": "Off"} ] } ] })";

class MusicToggleTest : public ::testing::Test {
protected:
    Engine::TestWorld world;

    // The scene holds no SoundsController, so its template has to be in the resources before the
    // toggle is loaded.
    void Open() {
        world.WriteAsset("Resources/SoundsController.json", kSoundsTemplate);
        world.WriteAsset("Scenes/Settings.json", kToggleScene);
        Engine::SceneManager::LoadScene("Settings");
        world.Step();
    }
    static bool OnShown() { return Engine::UiDriver::Find("Toggle/On")->activeSelf(); }
    static bool OffShown() { return Engine::UiDriver::Find("Toggle/Off")->activeSelf(); }
    // Raises the event itself, without pointer input or raycast, which is why the toggle scene
    // needs neither canvas nor event system.
    static void Click() { Engine::UiDriver::Find("Toggle")->GetComponent<Engine::Button>()->onClick.Invoke(); }
};

TEST_F(MusicToggleTest, ShowsTheAudioSwitchWhenCreated) {
    world.WriteAsset("Resources/SoundsController.json", kSoundsTemplate);
    world.WriteAsset("Scenes/Settings.json", kToggleScene);
    // The switch is set before each load, so the toggle must read it when created. Trying both
    // values, and going back to the first, keeps a toggle with a fixed default from passing.
    for (bool on : {false, true, false}) {
        SCOPED_TRACE(on);
        SoundsController::Instance()->SetIsAudioOn(on);
        Engine::SceneManager::LoadScene("Settings");
        world.Step();
        EXPECT_EQ(OnShown(), on);
        EXPECT_EQ(OffShown(), !on);
    }
}

TEST_F(MusicToggleTest, EachClickFlipsAndStoresTheAudioSwitch) {
    Open();
    // With no stored preference the audio starts on; the clicks below are counted from that state.
    ASSERT_TRUE(OnShown());
    Click();
    EXPECT_FALSE(SoundsController::Instance()->IsAudioOn());
    // The default of -1 tells a key that was never written from a stored 0.
    EXPECT_EQ(Engine::PlayerPrefs::GetInt("SoundsControllerIsAudioOn", -1), 0);
    EXPECT_TRUE(SoundsController::Instance()->Muted());
    EXPECT_FALSE(OnShown());
    EXPECT_TRUE(OffShown());
    Click();
    EXPECT_TRUE(SoundsController::Instance()->IsAudioOn());
    EXPECT_FALSE(SoundsController::Instance()->Muted());
    EXPECT_TRUE(OnShown());
    EXPECT_FALSE(OffShown());
}

TEST_F(MusicToggleTest, ADestroyedToggleNoLongerListens) {
    Open();
    auto* button = Engine::UiDriver::Find("Toggle")->GetComponent<Engine::Button>();
    // Only the toggle component goes; the button and its object stay, so there is still an event
    // to raise afterwards.
    Engine::Object::Destroy(Engine::UiDriver::Find("Toggle")->GetComponent<MusicToggle>());
    world.Step();
    button->onClick.Invoke();
    // A listener left behind would have flipped the switch to off with that click.
    EXPECT_TRUE(SoundsController::Instance()->IsAudioOn());
}

}  // namespace
