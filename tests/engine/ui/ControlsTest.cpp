/*
 * Drives a slider and a toggle with simulated touches and direct setter calls, then checks their
 * values and how often their change callbacks fire. Each test builds its widget through the
 * fixture, registers a listener, and then works in screen pixels, where the widget's centre is
 * (540, 960).
 */
#include <gtest/gtest.h>

#include <vector>

#include "UiFixture.h"
#include "engine/ui/Controls.h"

namespace {

using namespace Engine;

class ControlsTest : public UiTests::UiFixture, public ::testing::Test {};

TEST_F(ControlsTest, SliderFollowsAPressAndADragAlongItsRect) {
    auto* slider = Widget<Slider>("Slider", nullptr, {0, 0}, {400, 40});
    slider->gameObject()->AddComponent<Image>();
    slider->minValue = 0;
    slider->maxValue = 10;
    std::vector<float> values;
    slider->onValueChanged.Add([&values](float v) { values.push_back(v); });
    // The 400 wide slider spans x 340 to 740, so 640 gives (640 - 340) / 400 = 0.75 of the 0 to 10
    // range.
    ui.Tap(Vector2(540 + 100, 960));  // three quarters along
    EXPECT_NEAR(slider->value(), 7.5f, 1e-3f);
    ui.Drag(Vector2(540 + 100, 960), Vector2(540 - 400, 960), 0.1f, 4);
    EXPECT_FLOAT_EQ(slider->value(), 0) << "clamped at the start";
    EXPECT_FALSE(values.empty());
}

TEST_F(ControlsTest, SliderValuesClampRoundAndNotifyOnlyOnChange) {
    auto* slider = Widget<Slider>("Slider", nullptr, {0, 0}, {400, 40});
    slider->minValue = 0;
    slider->maxValue = 10;
    slider->wholeNumbers = true;
    int changes = 0;
    slider->onValueChanged.Add([&changes](float) { ++changes; });
    // 3.4 rounds to 3 and notifies; 3.2 rounds to the same 3, so no second notification follows.
    slider->SetValue(3.4f);
    slider->SetValue(3.2f);
    EXPECT_FLOAT_EQ(slider->value(), 3);
    EXPECT_EQ(changes, 1);
    slider->SetValueWithoutNotify(50);
    EXPECT_FLOAT_EQ(slider->value(), 10);
    EXPECT_FLOAT_EQ(slider->normalizedValue(), 1);
    EXPECT_EQ(changes, 1);
}

TEST_F(ControlsTest, ToggleFlipsOnAClickWhileInteractable) {
    auto* toggle = Widget<Toggle>("Toggle", nullptr, {0, 0}, {100, 100});
    toggle->gameObject()->AddComponent<Image>();
    std::vector<bool> seen;
    toggle->onValueChanged.Add([&seen](bool on) { seen.push_back(on); });
    ui.Tap(Vector2(540, 960));
    EXPECT_TRUE(toggle->isOn());
    toggle->SetInteractable(false);
    ui.Tap(Vector2(540, 960));
    EXPECT_TRUE(toggle->isOn());
    // Changes the state silently, so the list keeps its one entry from the first tap.
    toggle->SetIsOnWithoutNotify(false);
    EXPECT_EQ(seen, std::vector<bool>{true});
}

}  // namespace
