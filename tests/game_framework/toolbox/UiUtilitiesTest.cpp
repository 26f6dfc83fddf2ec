/*
 * Checks the UI helpers: edge setters for rectangles, a fitter that sizes a panel to the screen, a
 * switch for the event system and a source of back events. The rectangle and fitter tests run
 * tables of cases, with a new world for each case so that no object or setting carries over. The
 * controller and input tests add listeners, step the world and compare what was announced. Two of
 * these helpers are reached through static calls, so some tests also check what remains after an
 * object or a whole world is gone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/input/Input.h"
#include "engine/testing/TestWorld.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "game_framework/toolbox/UiUtilities.h"

namespace {

using namespace GameCore::Utils;
using Engine::GameObject;
using Engine::RectTransform;
using Engine::Vector2;

// One setter call and the two corners expected after it. The name is printed on failure, since the
// cases share the same expectations.
struct EdgeCase {
    const char* name;
    std::function<void(RectTransform*)> apply;
    Vector2 offsetMin, offsetMax;
};

// Left and bottom values go straight into offsetMin, while right and top count inwards and are
// negated in offsetMax. SetRight(10) therefore gives offsetMax.x = -10, and SetTop(-30) gives
// offsetMax.y = 30. The other three numbers must stay as they were.
TEST(RectTransformExtensionsTest, EachSetterMovesOneEdgeAndKeepsTheRest) {
    // A 100 x 100 rectangle centred on its anchor: offsets (-50, -50) and (50, 50).
    const std::vector<EdgeCase> cases = {
        {"left", [](RectTransform* r) { RectTransformExtensions::SetLeft(r, 10); }, {10, -50}, {50, 50}},
        {"right", [](RectTransform* r) { RectTransformExtensions::SetRight(r, 10); }, {-50, -50}, {-10, 50}},
        {"top", [](RectTransform* r) { RectTransformExtensions::SetTop(r, 5); }, {-50, -50}, {50, -5}},
        {"bottom", [](RectTransform* r) { RectTransformExtensions::SetBottom(r, 7); }, {-50, 7}, {50, 50}},
        {"negative left", [](RectTransform* r) { RectTransformExtensions::SetLeft(r, -20); }, {-20, -50}, {50, 50}},
        {"negative top", [](RectTransform* r) { RectTransformExtensions::SetTop(r, -30); }, {-50, -50}, {50, 30}},
    };
    for (const auto& c : cases) {
        Engine::TestWorld world;
        auto* rect = GameObject::Create("Rect")->AddComponent<RectTransform>();
        // With the default centred pivot, a size of 100 spreads to -50 and 50 on both axes, the
        // starting offsets of the table.
        rect->SetSizeDelta({100, 100});
        c.apply(rect);
        EXPECT_EQ(rect->offsetMin(), c.offsetMin) << c.name;
        EXPECT_EQ(rect->offsetMax(), c.offsetMax) << c.name;
    }
    // A missing rectangle is left alone.
    RectTransformExtensions::SetLeft(nullptr, 1);
    RectTransformExtensions::SetRight(nullptr, 1);
    RectTransformExtensions::SetTop(nullptr, 1);
    RectTransformExtensions::SetBottom(nullptr, 1);
}

// The match value goes to the canvas scaler: 0 scales by the width ratio, 1 by the height ratio.
// An axis whose fit flag is off keeps its starting 100 units.
struct FitCase {
    const char* name;
    Vector2 reference;
    float match;
    bool fitWidth, fitHeight;
    Vector2 expected;
};

// The expected size is the screen divided by the canvas scale. For a reference of 800 x 300 the
// ratios are 1600 / 800 = 2 and 1200 / 300 = 4. Matching the width gives 1600 / 2 by 1200 / 2 =
// 800 x 600, and matching the height gives 1600 / 4 by 1200 / 4 = 400 x 300.
TEST(UIScreenFitterTest, FitsTheRectangleToTheScreenInCanvasUnits) {
    // Screen 1600 x 1200; the rectangle starts at 100 x 100.
    const std::vector<FitCase> cases = {
        {"blend of both ratios", {800, 600}, 0.5f, true, true, {800, 600}},
        {"match the width", {800, 300}, 0, true, true, {800, 600}},
        {"match the height", {800, 300}, 1, true, true, {400, 300}},
        {"width only", {800, 300}, 0, true, false, {800, 100}},
        {"height only", {800, 300}, 1, false, true, {100, 300}},
        {"neither", {800, 600}, 0.5f, false, false, {100, 100}},
        {"zero reference keeps the size", {0, 0}, 0.5f, true, true, {100, 100}},
        {"zero reference width keeps the size", {0, 600}, 0, true, true, {100, 100}},
        {"negative reference keeps the size", {-800, 600}, 0.5f, true, true, {100, 100}},
    };
    for (const auto& c : cases) {
        Engine::TestWorld world;
        Engine::Screen::SetResolution(1600, 1200);
        GameObject* canvas = GameObject::Create("Canvas");
        auto* scaler = canvas->AddComponent<Engine::CanvasScaler>();
        scaler->referenceResolution = c.reference;
        scaler->matchWidthOrHeight = c.match;
        GameObject* panel = GameObject::Create("Panel", canvas->transform());
        auto* rect = panel->AddComponent<RectTransform>();
        rect->SetSizeDelta({100, 100});
        auto* fitter = panel->AddComponent<UIScreenFitter>();
        fitter->fitWidth = c.fitWidth;
        fitter->fitHeight = c.fitHeight;
        // The fitter is not called directly here; it has to resize the panel by itself within
        // these frames.
        world.Step(5);
        const Vector2 size = rect->sizeDelta();
        // A zero reference puts a division by zero into the ratio, so infinity and NaN are ruled
        // out before the sizes are compared.
        EXPECT_TRUE(std::isfinite(size.x) && std::isfinite(size.y)) << c.name;
        EXPECT_NEAR(size.x, c.expected.x, 1e-2f) << c.name;
        EXPECT_NEAR(size.y, c.expected.y, 1e-2f) << c.name;
    }
}

TEST(UIScreenFitterTest, AnEmptyScreenGivesNoScaleAndNoScalerGivesPixels) {
    Engine::TestWorld world;
    Engine::Screen::SetResolution(1600, 1200);
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Engine::CanvasScaler>()->referenceResolution = {800, 600};
    auto* fitter = GameObject::Create("Panel", canvas->transform())->AddComponent<UIScreenFitter>();
    EXPECT_EQ(fitter->ScreenScale(0, 0), 0.0f);
    // One empty side is enough to give zero, even though the height here is usable.
    EXPECT_EQ(fitter->ScreenScale(0, 600), 0.0f);

    // This object has no canvas above it, so one canvas unit is one pixel and the fitted size
    // equals the screen resolution.
    GameObject* loose = GameObject::Create("Loose");
    auto* rect = loose->AddComponent<RectTransform>();
    auto* pixels = loose->AddComponent<UIScreenFitter>();
    pixels->fitWidth = pixels->fitHeight = true;
    EXPECT_EQ(pixels->ScreenScale(1600, 1200), 1.0f);
    // Resize works at once, without a frame in between.
    pixels->Resize();
    EXPECT_EQ(rect->sizeDelta(), Vector2(1600, 1200));
}

// An empty behaviour used as the input module, because the tests look at nothing but its enabled
// flag.
class InputPart : public Engine::MonoBehaviour {};

TEST(EventSystemControllerTest, SwitchesTheEventSystemWithItsInputsAndAnnounces) {
    Engine::TestWorld world;
    GameObject* object = GameObject::Create("EventSystem");
    auto* events = object->AddComponent<Engine::EventSystem>();
    auto* module = object->AddComponent<InputPart>();
    auto* controller = object->AddComponent<EventSystemController>();
    controller->inputModule = module;
    std::vector<bool> announced;
    controller->EventSystemStateChanged.listeners.Add([&announced](bool state) { announced.push_back(state); });
    // The test never assigns eventSystem; by the end of this frame the controller has found the
    // one on its own object.
    world.Step();

    EXPECT_EQ(EventSystemController::Instance(), controller);
    EXPECT_EQ(controller->eventSystem.Get(), events);
    controller->SetEventSystem(false);
    EXPECT_FALSE(events->enabled());
    EXPECT_FALSE(module->enabled());
    controller->SetEventSystem(true);
    EXPECT_TRUE(events->enabled());
    EXPECT_TRUE(module->enabled());
    EXPECT_EQ(announced, (std::vector<bool>{false, true}));
}

TEST(EventSystemControllerTest, WithoutAnEventSystemOnlyAnnouncesAndInstanceSearchesTheScene) {
    Engine::TestWorld world;
    EXPECT_EQ(EventSystemController::Instance(), nullptr);
    auto* controller = GameObject::Create("Controller")->AddComponent<EventSystemController>();
    auto* module = controller->gameObject()->AddComponent<InputPart>();
    controller->inputModule = module;
    std::vector<bool> announced;
    controller->EventSystemStateChanged.listeners.Add([&announced](bool state) { announced.push_back(state); });
    world.Step();
    controller->SetEventSystem(false);
    EXPECT_TRUE(module->enabled()) << "nothing is switched without an event system";
    EXPECT_EQ(announced, std::vector<bool>{false});

    // Destruction needs the following step to take effect. After it, Instance must not return the
    // dead controller.
    Engine::Object::Destroy(controller->gameObject());
    world.Step();
    EXPECT_EQ(EventSystemController::Instance(), nullptr);
    auto* next = GameObject::Create("Next")->AddComponent<EventSystemController>();
    // No frame has run since this controller was added, so the search has to find it straight
    // away.
    EXPECT_EQ(EventSystemController::Instance(), next);
}

TEST(GameControllerInputManagerTest, RaisesBackOnceForEachPressOfEscape) {
    Engine::TestWorld world;
    GameObject::Create("Input")->AddComponent<GameControllerInputManager>();
    int backs = 0;
    GameControllerInputManager::OnBackClicked().Add([&backs] { ++backs; });

    world.Step();
    EXPECT_EQ(backs, 0);
    Engine::Input::InjectKeyDown(Engine::KeyCode::Space);
    world.Step();
    EXPECT_EQ(backs, 0) << "another key";
    Engine::Input::InjectKeyDown(Engine::KeyCode::Escape);
    // The key stays down for all three frames, but only the first one counts as a press.
    world.Step(3);
    EXPECT_EQ(backs, 1) << "a held key counts once";
    // Release and press both arrive before the next frame, and this must still count as a second
    // press.
    Engine::Input::InjectKeyUp(Engine::KeyCode::Escape);
    Engine::Input::InjectKeyDown(Engine::KeyCode::Escape);
    world.Step();
    Engine::Input::InjectKeyUp(Engine::KeyCode::Escape);
    world.Step();
    EXPECT_EQ(backs, 2);
}

// The event is reached without an instance, so a listener could survive into the next world.
// Ending the inner scope destroys the first world, and its handlers have to go with it.
TEST(GameControllerInputManagerTest, ListenersDoNotOutliveTheRuntime) {
    {
        Engine::TestWorld world;
        GameControllerInputManager::OnBackClicked().Add([] {});
        EXPECT_TRUE(GameControllerInputManager::OnBackClicked().HasHandlers());
    }
    Engine::TestWorld world;
    EXPECT_FALSE(GameControllerInputManager::OnBackClicked().HasHandlers());
}

}  // namespace
