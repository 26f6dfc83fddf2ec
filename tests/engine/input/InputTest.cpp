/*
 * Feeds made-up key and touch events into the engine and checks what Input and an on-screen stick
 * report. Injected events wait until the next Step, so the tests alternate between injecting,
 * stepping and reading. The stick test drives the pointer through the UI fixture instead and reads
 * the stick right after each call, without a step of its own.
 */
#include <gtest/gtest.h>

#include "../ui/UiFixture.h"
#include "engine/input/Input.h"
#include "engine/ui/Joystick.h"

namespace {

using namespace Engine;

TEST(Input, KeysHaveFrameEdges) {
    TestWorld world;
    Input::InjectKeyDown(KeyCode::Escape);
    EXPECT_FALSE(Input::GetKey(KeyCode::Escape));  // not before the next input phase
    world.Step();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
    EXPECT_TRUE(Input::GetKey(KeyCode::Escape));
    // A step without new events ends the down edge but keeps the key held.
    world.Step();
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape));
    EXPECT_TRUE(Input::GetKey(KeyCode::Escape));
    Input::InjectKeyUp(KeyCode::Escape);
    world.Step();
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Escape));
    EXPECT_FALSE(Input::GetKey(KeyCode::Escape));
    world.Step();
    EXPECT_FALSE(Input::GetKeyUp(KeyCode::Escape));
}

TEST(Input, MouseFollowsTheFirstTouch) {
    TestWorld world;
    Input::InjectTouchDown(0, {100, 200});
    world.Step();
    EXPECT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::mousePosition(), Vector3(100, 200, 0));
    Input::InjectTouchMove(0, {110, 200});
    world.Step();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    // The delta is the move since the last step: 110 - 100 = 10 across.
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(10, 0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    Input::InjectTouchUp(0, {110, 200});
    world.Step();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    // The ended touch stays readable for one frame and is dropped by this step.
    world.Step();
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_FALSE(Input::GetMouseButton(0));
}

TEST(Joystick, AxesFollowInjectedTouchesAndReturnToZero) {
    UiTests::UiFixture f;
    // A 200x200 stick centred at (300, 400) of the screen.
    RectTransform* area = f.Rect("Stick", nullptr, {300 - 540, 400 - 960}, {200, 200});
    area->gameObject()->AddComponent<Image>();
    RectTransform* knob = f.Rect("Knob", area, {0, 0}, {60, 60});
    auto* stick = area->gameObject()->AddComponent<FixedJoystick>();
    stick->handle = knob;
    stick->deadZone = 0.1f;

    // 50 right of the centre, over a half width of 100, gives 0.5.
    f.ui.PointerDown({350, 400});
    EXPECT_NEAR(stick->Horizontal(), 0.5f, 1e-4);
    EXPECT_NEAR(stick->Vertical(), 0, 1e-4);
    f.ui.PointerMove({300, 300});  // a full stroke down
    EXPECT_NEAR(stick->Vertical(), -1, 1e-4);
    f.ui.PointerMove({600, 700});  // far outside: cut to length 1
    EXPECT_NEAR(stick->Direction().Magnitude(), 1, 1e-4);
    EXPECT_NEAR(stick->Horizontal(), std::sqrt(0.5f), 1e-4);
    // The knob stops on the circle of radius 100, at about 70.7 on each axis.
    EXPECT_NEAR(knob->anchoredPosition().x, 100 * std::sqrt(0.5f), 1e-2);
    // 5 / 100 = 0.05 is below the dead zone of 0.1.
    f.ui.PointerMove({305, 400});  // inside the dead zone
    EXPECT_EQ(stick->Direction(), Vector2::Zero());
    // Leaves the dead zone again, so that the zero after the release comes from the release.
    f.ui.PointerMove({300, 450});
    f.ui.PointerUp({300, 450});
    EXPECT_EQ(stick->Direction(), Vector2::Zero());
    EXPECT_EQ(knob->anchoredPosition(), Vector2::Zero());
}

}  // namespace
