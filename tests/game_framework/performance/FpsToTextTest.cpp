// The developer's frame-rate label: the mean over its samples, when the label
// is written, the precomputed texts, the culture's number, the colours and the
// system-tick count.
#include <gtest/gtest.h>

#include "core_services/utility/TextUtility.h"
#include "engine/runtime/Application.h"
#include "engine/scene/GameObject.h"
#include "engine/testing/TestWorld.h"
#include "game_framework/performance/FpsToText.h"

namespace {

using Performance::FpsToText;

struct FpsLabel : ::testing::Test {
    Engine::TestWorld world;
    Engine::Label* label = nullptr;

    /// A label and its counter, set up by `configure` before they start.
    FpsToText* Make(const std::function<void(FpsToText&)>& configure = nullptr) {
        auto* object = Engine::GameObject::Create("Fps");
        object->SetActive(false);
        label = object->AddComponent<Engine::Label>();
        auto* fps = object->AddComponent<FpsToText>();
        fps->TargetText = label;
        fps->Smoothed = false;  // exact rates from the frame time
        if (configure) configure(*fps);
        object->SetActive(true);
        return fps;
    }
};

TEST_F(FpsLabel, TheMeanFillsUpAndTheLabelIsWrittenEveryThirdFrame) {
    FpsToText* fps = Make();
    ASSERT_TRUE(fps->gameObject()->activeSelf()) << "a debug build keeps the label";
    constexpr double kFrame = 1.0 / 64;  // a frame time whose inverse is exact
    world.Step(1, kFrame);  // one sample of 64 among 19 of 0.001: the mean is 3.2
    EXPECT_EQ(label->text(), "3");
    EXPECT_EQ(label->GetColor(), fps->Bad);
    world.Step(2, kFrame);  // not written on these two frames
    EXPECT_EQ(label->text(), "3");
    world.Step(1, kFrame);  // four samples of 64: 12.8, cut to 12
    EXPECT_EQ(label->text(), "12");
    world.Step(21, kFrame);  // the whole window at 64, last written on the 25th frame
    EXPECT_EQ(label->text(), "64");
    EXPECT_EQ(label->GetColor(), fps->Good);
}

TEST_F(FpsLabel, TextsAndColoursFollowTheRate) {
    struct Case {
        const char* name;
        double frame;  // seconds
        bool zeroAlloc, forceInt;
        const char* culture;
        const char* text;
        Engine::Color FpsToText::*colour;
    };
    const Case cases[] = {
        {"fast, precomputed", 1.0 / 512, true, true, "en-US", "299+", &FpsToText::Good},
        {"fast, formatted", 1.0 / 512, false, true, "en-US", "512", &FpsToText::Good},
        {"between", 1.0 / 32, true, true, "en-US", "32", &FpsToText::Okay},
        {"slow", 1.0 / 16, false, true, "en-US", "16", &FpsToText::Bad},
        {"fraction, cut to five", 0.0256, false, false, "en-US", "39.06", &FpsToText::Okay},
        {"fraction, German", 0.0256, false, false, "de-DE", "39,06", &FpsToText::Okay},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Pelmark::Utility::TextUtility::SetCurrentCulture(c.culture);
        FpsToText* fps = Make([&](FpsToText& f) {
            f.GroupSampling = false;
            f.ZeroAllocOnly = c.zeroAlloc;
            f.ForceIntResult = c.forceInt;
            f.UpdateTextEvery = 0;  // written every other frame, from the second
        });
        world.Step(2, c.frame);
        EXPECT_EQ(label->text(), c.text);
        EXPECT_EQ(label->GetColor(), (*fps).*(c.colour));
        Engine::Object::DestroyImmediate(fps->gameObject());
    }
    Pelmark::Utility::TextUtility::SetCurrentCulture("en-US");
}

TEST_F(FpsLabel, SystemTicksCountTheFramesOfEachWholeSecond) {
    FpsToText* fps = Make([](FpsToText& f) {
        f.UseSystemTick = true;
        f.GroupSampling = false;
        f.UpdateTextEvery = 0;
    });
    world.Step(10, 0.0625);
    EXPECT_EQ(label->text(), "0") << "no whole second yet";
    world.Step(40, 0.0625);  // 16 frames a second
    EXPECT_EQ(fps->Fps(), 16);
    world.Step(16, 0.125);  // 8 frames a second from the next window on
    world.Step(16, 0.125);
    EXPECT_EQ(fps->Fps(), 8);
}

TEST_F(FpsLabel, WithoutALabelTheCounterSwitchesItselfOff) {
    FpsToText* fps = Make([](FpsToText& f) { f.TargetText = nullptr; });
    world.Step();
    EXPECT_FALSE(fps->enabled());
    EXPECT_EQ(FpsToText::FpsStringMap()[0], "0");
    EXPECT_EQ(FpsToText::FpsStringMap()[298], "298");
    EXPECT_EQ(FpsToText::FpsStringMap()[299], "299+");
}

}  // namespace
