#pragma once
// Builds small screens in code: a 1080x1920 canvas and rect objects on it.

#include <string>

#include "engine/scene/GameObject.h"
#include "engine/testing/TestWorld.h"
#include "engine/testing/UiDriver.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace UiTests {

using namespace Engine;

class UiFixture {
public:
    UiFixture() {
        UiDriver::EnsureEventSystem();
        GameObject* go = GameObject::Create("Canvas");
        go->AddComponent<RectTransform>();
        canvas = go->AddComponent<Canvas>();
    }

    /// A child rect at `anchoredPosition` of `size` (anchors and pivot at the centre).
    RectTransform* Rect(const std::string& name, Transform* parent, Vector2 anchoredPosition, Vector2 size) {
        GameObject* go = GameObject::Create(name, parent ? parent : canvas->transform());
        auto* rt = go->AddComponent<RectTransform>();
        rt->SetSizeDelta(size);
        rt->SetAnchoredPosition(anchoredPosition);
        return rt;
    }
    /// A rect with an Image (a raycast target).
    template <typename T = Image>
    T* Widget(const std::string& name, Transform* parent, Vector2 anchoredPosition, Vector2 size) {
        return Rect(name, parent, anchoredPosition, size)->gameObject()->template AddComponent<T>();
    }

    TestWorld world;
    UiDriver ui;
    Canvas* canvas = nullptr;
};

}  // namespace UiTests
