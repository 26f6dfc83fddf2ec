/*
 * Checks how UI markers follow points of the 3D world, from projection through a camera to a place
 * on the screen. One fixture supplies a world and a main camera; two derived ones add a
 * DynamicUiElement, whose result is read from its anchors, or a WorldPositionHelper with a canvas,
 * whose result is read from anchoredPosition. The element moves when UpdatePosition is called,
 * while the helper follows its target as the world steps. Points behind the camera get their own
 * cases, because a plain perspective division mirrors them.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/scene/GameObject.h"
#include "engine/ui/Camera.h"
#include "engine/testing/TestWorld.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "ui/helpers/Trackers.h"
#include "ui/windows/Canvases.h"

namespace {

using namespace Engine;
using GameCore::UI::WorldPositionHelper;
using UI::DynamicUiElement;

/// A main camera at the origin looking along +z (60 degrees of field, the 1080 x 1920 screen).
class TrackerFixture : public ::testing::Test {
protected:
    TestWorld world;
    Camera* camera = nullptr;

    void SetUp() override {
        GameObject* go = GameObject::Create("Main Camera");
        // The element is never handed a camera, so this tag is how it finds one; retagging the
        // object leaves it without a main camera.
        go->SetTag("MainCamera");
        camera = go->AddComponent<Camera>();
    }
    /// The world point seen at viewport (vx, vy) at `depth` in front of the camera.
    Vector3 At(float vx, float vy, float depth = 10) const { return camera->ViewportToWorldPoint({vx, vy, depth}); }
};

class DynamicUiElementTest : public TrackerFixture {
protected:
    DynamicUiElement* element = nullptr;
    RectTransform* rect = nullptr;
    void SetUp() override {
        TrackerFixture::SetUp();
        GameObject* go = GameObject::Create("Marker");
        rect = go->AddComponent<RectTransform>();
        element = go->AddComponent<DynamicUiElement>();
    }
};

struct EdgeCase {
    const char* name;
    Vector3 point;  // camera space: x right, y up, z forward
    Vector2 anchor;
};

class DynamicUiElementEdgeTest : public DynamicUiElementTest, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(DynamicUiElementEdgeTest, ClampedToTheScreenEdges) {
    const EdgeCase& c = GetParam();
    element->clampToScreenEdge = true;
    element->UpdatePosition(c.point);
    EXPECT_NEAR(rect->anchorMin().x, c.anchor.x, 1e-4f);
    EXPECT_NEAR(rect->anchorMin().y, c.anchor.y, 1e-4f);
    EXPECT_EQ(rect->anchorMin(), rect->anchorMax());
}

// At depth 10 the view spans about 6.5 by 11.5 units, so x = 100 lands near viewport 15.9 and is
// held at 0.95, a margin of 0.05. A point behind goes to an edge even when undoing the mirroring
// would leave it inside: y = -3 would give about 0.24, yet 0.05 is expected. Straight behind there
// is no side to prefer, and the bottom edge is used.
INSTANTIATE_TEST_SUITE_P(
    Points, DynamicUiElementEdgeTest,
    ::testing::Values(EdgeCase{"Centre", {0, 0, 10}, {0.5f, 0.5f}},
                      EdgeCase{"PastTheRightEdge", {100, 0, 10}, {0.95f, 0.5f}},
                      EdgeCase{"PastTheTopLeftCorner", {-100, 100, 10}, {0.05f, 0.95f}},
                      EdgeCase{"BehindOnTheRight", {5, 0, -10}, {0.95f, 0.5f}},
                      EdgeCase{"BehindAndBelow", {0, -3, -10}, {0.5f, 0.05f}},
                      EdgeCase{"StraightBehind", {0, 0, -10}, {0.5f, 0.05f}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DynamicUiElementTest, WithoutClampingAPointBehindStaysOnItsOwnSide) {
    element->UpdatePosition({5, 0, -10});
    EXPECT_GT(rect->anchorMin().x, 0.5f) << "a point behind on the right is not drawn on the left";
}

TEST_F(DynamicUiElementTest, SmoothingClosesATenthOfTheDistanceEachCall) {
    element->smoothMovement = true;
    // The anchor starts at 0.5 and the target is at 1. The first call covers a tenth of 0.5 and
    // gives 0.55, the second a tenth of the remaining 0.45 and gives 0.595. No world time passes
    // between the calls.
    Vector3 target = At(1, 0.5f);
    element->UpdatePosition(target);
    EXPECT_NEAR(rect->anchorMin().x, 0.55f, 1e-4f);
    element->UpdatePosition(target);
    EXPECT_NEAR(rect->anchorMin().x, 0.595f, 1e-4f);
    EXPECT_NEAR(rect->anchorMin().y, 0.5f, 1e-4f);
}

TEST_F(DynamicUiElementTest, WithoutAMainCameraNothingMoves) {
    camera->gameObject()->SetTag("Untagged");
    // OnEnable runs again once the tag is gone, so the element looks for a main camera when there
    // is none. The update must then leave the default anchors alone instead of using the earlier
    // camera.
    element->OnEnable();
    element->UpdatePosition({100, 0, 10});
    EXPECT_EQ(rect->anchorMin(), Vector2(0.5f, 0.5f));
}

class WorldPositionHelperTest : public TrackerFixture {
protected:
    WorldPositionHelper* helper = nullptr;
    RectTransform* rect = nullptr;
    GameObject* canvasObject = nullptr;
    Transform* target = nullptr;
    void SetUp() override {
        TrackerFixture::SetUp();
        canvasObject = GameObject::Create("Canvas");
        canvasObject->AddComponent<RectTransform>();
        canvasObject->AddComponent<Canvas>();
        canvasObject->AddComponent<GameCore::UI::RootCanvas>();
        GameObject* go = GameObject::Create("Marker");
        rect = go->AddComponent<RectTransform>();
        helper = go->AddComponent<WorldPositionHelper>();
        helper->camera3D = camera;
        target = GameObject::Create("Target")->transform();
        world.Step();
    }
};

TEST_F(WorldPositionHelperTest, OutsideARootCanvasItWaitsThenStartsOnceUnderOne) {
    helper->Init(target);
    helper->StartAnim();
    EXPECT_FALSE(helper->isInited);
    target->SetPosition(At(0.75f, 0.5f));
    world.Step();
    EXPECT_EQ(rect->anchoredPosition(), Vector2(0, 0));

    rect->SetParent(canvasObject->transform(), false);
    // Init is not repeated: the target given before the unsuccessful start is still remembered, so
    // StartAnim is enough once the marker has a root canvas above it.
    helper->StartAnim();
    EXPECT_TRUE(helper->isInited);
    world.Step();
    EXPECT_NEAR(rect->anchoredPosition().x, 0.25f * 1080, 0.05f);
    EXPECT_NEAR(rect->anchoredPosition().y, 0, 0.05f);

    helper->StopAnim();
    target->SetPosition(At(0.5f, 0.5f));
    world.Step();
    EXPECT_NEAR(rect->anchoredPosition().x, 0.25f * 1080, 0.05f) << "a stopped helper stays put";
}

TEST_F(WorldPositionHelperTest, ParentToSetMovesItUnderThatCanvas) {
    helper->parentToSet = canvasObject->transform();
    helper->Init(target);
    EXPECT_EQ(rect->parent(), canvasObject->transform());
    EXPECT_TRUE(helper->isInited);
}

struct CanvasCase {
    const char* name;
    Vector3 point;
    Vector2 expected;
};

class WorldToCanvasTest : public WorldPositionHelperTest, public ::testing::WithParamInterface<CanvasCase> {};

TEST_P(WorldToCanvasTest, CanvasUnitsFromThePivot) {
    const CanvasCase& c = GetParam();
    auto* canvasRect = dynamic_cast<RectTransform*>(canvasObject->transform());
    Vector2 p = WorldPositionHelper::WorldToCanvasPosition(canvasRect, camera, c.point);
    EXPECT_NEAR(p.x, c.expected.x, 0.05f);
    EXPECT_NEAR(p.y, c.expected.y, 0.05f);
}

// The canvas is 1920 units high and measured from its middle, so its top edge is at 960. The same
// height at z = -10 must also give +960, where an uncorrected division would give -960.
INSTANTIATE_TEST_SUITE_P(Points, WorldToCanvasTest,
                         ::testing::Values(CanvasCase{"Centre", {0, 0, 10}, {0, 0}},
                                           // tan(30 deg) x 10 is half the view's height at 10 m.
                                           CanvasCase{"TopEdge", {0, 5.773503f, 10}, {0, 960}},
                                           CanvasCase{"BehindAndAbove", {0, 5.773503f, -10}, {0, 960}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The point is off the camera's axis and would come out near (166, 166) on the full canvas, so a
// zero here comes from the null argument.
TEST_F(WorldPositionHelperTest, WithoutCanvasOrCameraThePositionIsZero) {
    EXPECT_EQ(WorldPositionHelper::WorldToCanvasPosition(nullptr, camera, {1, 1, 10}), Vector2(0, 0));
    EXPECT_EQ(WorldPositionHelper::WorldToCanvasPosition(rect, nullptr, {1, 1, 10}), Vector2(0, 0));
}

}  // namespace
