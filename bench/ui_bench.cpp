// A frame of a busy screen: a 1080x1920 canvas with 500 widgets (images,
// buttons and labels in nested panels) and 200 tweens running on them, with a
// finger tapping every other frame so each frame also hit-tests the canvas.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/runtime/Runtime.h"
#include "engine/input/Input.h"
#include "engine/testing/TestWorld.h"
#include "engine/testing/UiDriver.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"

namespace {

using namespace Engine;

// World setup shared by the two canvas benchmarks. The world member is declared first, so it
// exists before the constructor body creates any game object and is destroyed last. The widgets
// vector holds plain pointers in creation order and owns nothing.
struct Screen500 {
    TestWorld world;
    std::vector<RectTransform*> widgets;

    Screen500() {
        UiDriver::EnsureEventSystem();
        GameObject* root = GameObject::Create("Canvas");
        root->AddComponent<RectTransform>();
        root->AddComponent<Canvas>();
        Tweens::Reserve(512);
        // 20 panels of 25 widgets each.
        for (int p = 0; p < 20; ++p) {
            auto* panel = GameObject::Create("Panel" + std::to_string(p), root->transform())->AddComponent<RectTransform>();
            panel->SetSizeDelta({1000, 90});
            // Panels are 90 high and 95 apart, so they do not overlap: y runs from -900 for p = 0
            // to 905 for p = 19.
            panel->SetAnchoredPosition({0, -900.0f + p * 95});
            for (int w = 0; w < 25; ++w) {
                GameObject* go = GameObject::Create("W" + std::to_string(w), panel);
                auto* rt = go->AddComponent<RectTransform>();
                rt->SetSizeDelta({36, 80});
                rt->SetAnchoredPosition({-480.0f + w * 40, 0});
                // Per panel this gives 5 labels (w = 0, 5, 10, 15, 20) and 20 images, 10 of which
                // are also buttons: the even w that are not multiples of 5.
                if (w % 5 == 0) {
                    go->AddComponent<Label>()->SetText("<sprite=1> 123");
                } else {
                    go->AddComponent<Image>();
                    if (w % 2 == 0) go->AddComponent<Button>();
                }
                widgets.push_back(rt);
            }
        }
        for (int i = 0; i < 200; ++i) {
            // Doubling the index spreads the 200 tweens over widgets 0 to 398, one tween per
            // widget, so no two tweens drive the same widget.
            RectTransform* rt = widgets[static_cast<size_t>(i) * 2];
            if (i % 2 == 0)
                Tweens::AnchorPosY(rt, 20, 0.5f + 0.01f * i).SetLoops(-1, LoopType::Yoyo).SetEase(Ease::InOutSine);
            else
                Tweens::Scale(rt, 1.2f, 0.7f).SetLoops(-1, LoopType::Yoyo);
        }
        world.Step(2);
    }
};

void BM_UiFrame(benchmark::State& state) {
    Screen500 screen;
    bool down = false;
    for (auto _ : state) {
        // The touch alternates between down and up, so one full tap takes two iterations.
        if (down) Input::InjectTouchUp(0, {540, 960});
        else Input::InjectTouchDown(0, {540, 960});
        down = !down;
        Runtime::Instance().Step(1.0 / 60.0);
    }
    // Reported so that a run whose looping tweens stopped early can be told from a full one; setup
    // starts 200.
    state.counters["tweens"] = Tweens::ActiveCount();
}
BENCHMARK(BM_UiFrame)->Unit(benchmark::kMicrosecond);

void BM_RaycastAll(benchmark::State& state) {
    Screen500 screen;
    std::vector<RaycastResult> hits;
    for (auto _ : state) {
        EventSystem::RaycastAll({540, 960}, hits);
        benchmark::DoNotOptimize(hits.data());
    }
}
BENCHMARK(BM_RaycastAll)->Unit(benchmark::kMicrosecond);

void BM_TweenUpdate10k(benchmark::State& state) {
    TestWorld world;
    std::vector<float> values(10000);
    Tweens::Reserve(10000);
    // Each tween reads and writes its own element through the captured index, so this measures
    // tween updates without a canvas.
    for (size_t i = 0; i < values.size(); ++i)
        Tweens::To([&values, i] { return values[i]; }, [&values, i](float v) { values[i] = v; }, 1, 2)
            .SetLoops(-1, LoopType::Yoyo);
    for (auto _ : state) Runtime::Instance().Step(1.0 / 60.0);
}
BENCHMARK(BM_TweenUpdate10k)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
