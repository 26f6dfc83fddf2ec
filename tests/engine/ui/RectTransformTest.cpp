/*
 * Checks the layout arithmetic of RectTransform against numbers worked out by hand, from single
 * rects up to a scaled canvas. The table-driven test places a child in a 400 x 200 parent, reads
 * back its position, size and offsets, then rebuilds the rect from the offsets alone. The later
 * tests change something around a placed rect (the parent's size, the parent itself, the screen
 * resolution) and check which values hold and which are recomputed. A TestWorld, made directly or
 * inside UiFixture, has to exist before the first GameObject is created.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/ui/Screen.h"

namespace {

using namespace Engine;

// Compares per axis with a tolerance of 0.001, since the anchor arithmetic runs in floats. A
// failure is reported at these two lines, so look at the values or the case name to find the
// caller.
void ExpectNear(Vector2 actual, Vector2 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
}

// The first five vectors are inputs and the last four are expected results. The name becomes part
// of the test's name, so it must be unique and hold nothing but letters, digits, underscores and
// spaces.
struct RectCase {
    const char* name;
    Vector2 anchorMin, anchorMax, pivot, sizeDelta, anchoredPosition;
    // In a 400 x 200 parent with its pivot at the centre (rect -200..200, -100..100):
    Vector2 localPosition, size, offsetMin, offsetMax;
};

// Worked by hand from: area = parentMin + anchors x parentSize; size = area size + sizeDelta;
// local = area min + area size x pivot + anchoredPosition; offsets = ap -/+ sizeDelta x pivot / (1 - pivot).
const RectCase kRectCases[] = {
    {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 50}, {10, 20}, {10, 20}, {100, 50}, {-40, -5}, {60, 45}},
    {"bottom left corner", {0, 0}, {0, 0}, {0, 0}, {100, 50}, {10, 20}, {-190, -80}, {100, 50}, {10, 20}, {110, 70}},
    {"stretched full", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {0, 0}, {400, 200}, {0, 0}, {0, 0}},
    {"stretched with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-20, -40}, {5, 0}, {5, 0}, {380, 160}, {15, 20}, {-5, -20}},
    {"top stretch bar", {0, 1}, {1, 1}, {0.5f, 1}, {0, 30}, {0, -10}, {0, 90}, {400, 30}, {0, -40}, {0, -10}},
    {"right pivot", {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {80, 80}, {-10, 0}, {190, 0}, {80, 80}, {-90, -40}, {-10, 40}},
};

class RectMaths : public ::testing::TestWithParam<RectCase> {};

// Trace of "top stretch bar": the anchors span the parent's top edge, so the area starts at (-200,
// 100) and measures 400 x 0. Adding sizeDelta (0, 30) gives 400 x 30. The local position is (-200
// + 400 x 0.5, 100 - 10) = (0, 90).
TEST_P(RectMaths, MatchesHandComputedLayout) {
    const RectCase& c = GetParam();
    TestWorld world;
    GameObject* parentObject = GameObject::Create("Parent");
    auto* parent = parentObject->AddComponent<RectTransform>();
    parent->SetSizeDelta({400, 200});
    auto* rt = GameObject::Create("Child", parent)->AddComponent<RectTransform>();
    rt->SetAnchorMin(c.anchorMin);
    rt->SetAnchorMax(c.anchorMax);
    rt->SetPivot(c.pivot);
    rt->SetSizeDelta(c.sizeDelta);
    rt->SetAnchoredPosition(c.anchoredPosition);

    ExpectNear(Vector2(rt->localPosition()), c.localPosition);
    ExpectNear(rt->rect().Size(), c.size);
    // The rect is expressed relative to its own pivot, so its minimum corner is minus pivot x
    // size. "right pivot" gives (-80, -40) for an 80 x 80 rect.
    ExpectNear(rt->rect().Position(), Vector2(-c.pivot.x * c.size.x, -c.pivot.y * c.size.y));
    ExpectNear(rt->offsetMin(), c.offsetMin);
    ExpectNear(rt->offsetMax(), c.offsetMax);

    // Writing the offsets back reproduces the same rect.
    auto* copy = GameObject::Create("Copy", parent)->AddComponent<RectTransform>();
    copy->SetAnchorMin(c.anchorMin);
    copy->SetAnchorMax(c.anchorMax);
    copy->SetPivot(c.pivot);
    // Anchors and pivot are in place before the offsets, because turning offsets into a position
    // depends on the pivot. For "stretched with margins" sizeDelta is max - min = (-5 - 15, -20 -
    // 20) = (-20, -40), and the anchored position is min + sizeDelta x pivot = (5, 0).
    copy->SetOffsetMin(c.offsetMin);
    copy->SetOffsetMax(c.offsetMax);
    ExpectNear(copy->anchoredPosition(), c.anchoredPosition);
    ExpectNear(copy->sizeDelta(), c.sizeDelta);
}

INSTANTIATE_TEST_SUITE_P(Table, RectMaths, ::testing::ValuesIn(kRectCases),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             // GoogleTest rejects spaces in parameter names, so "top stretch bar"
                             // becomes "top_stretch_bar".
                             for (char& ch : name) if (ch == ' ') ch = '_';
                             return name;
                         });

TEST(RectTransform, ResizingParentKeepsAnchoredPositionsAndMovesChildren) {
    TestWorld world;
    auto* parent = GameObject::Create("Parent")->AddComponent<RectTransform>();
    parent->SetSizeDelta({400, 200});
    auto* corner = GameObject::Create("Corner", parent)->AddComponent<RectTransform>();
    corner->SetAnchorMin({1, 1});
    corner->SetAnchorMax({1, 1});
    corner->SetAnchoredPosition({-10, -10});
    ExpectNear(Vector2(corner->localPosition()), {190, 90});
    // The top right anchor moves from (200, 100) to (300, 200). The stored distance of -10 on both
    // axes stays, so the local position has to follow to (290, 190) with no call on the child.
    parent->SetSizeDelta({600, 400});
    ExpectNear(corner->anchoredPosition(), {-10, -10});
    ExpectNear(Vector2(corner->localPosition()), {290, 190});
}

TEST(RectTransform, LocalMovesShowInAnchoredPositionAndReparentingKeepsTheChosenPose) {
    TestWorld world;
    auto* a = GameObject::Create("A")->AddComponent<RectTransform>();
    a->SetSizeDelta({400, 200});
    auto* b = GameObject::Create("B")->AddComponent<RectTransform>();
    b->SetSizeDelta({100, 100});
    b->SetLocalPosition(Vector3(50, 60, 0));
    auto* item = GameObject::Create("Item", a)->AddComponent<RectTransform>();
    item->SetAnchorMin({0, 0});
    item->SetAnchorMax({0, 0});
    item->SetAnchoredPosition({30, 40});
    item->SetLocalPosition(Vector3(-150, -50, 0));  // through the Transform API
    // The anchor sits at A's bottom left corner, (-200, -100), so the local position (-150, -50)
    // reads as (50, 50) from there.
    ExpectNear(item->anchoredPosition(), {50, 50});

    item->SetParent(b, false);  // local pose kept: the anchored position is kept too
    ExpectNear(item->anchoredPosition(), {50, 50});
    // B is 100 x 100, so its bottom left corner is (-50, -50). Adding the kept anchored position
    // (50, 50) lands on the local origin.
    ExpectNear(Vector2(item->localPosition()), {0, 0});

    const Vector3 world0 = item->position();
    item->SetParent(a, true);  // world pose kept
    EXPECT_NEAR((item->position() - world0).Magnitude(), 0, 1e-3f);
}

TEST(RectTransform, WorldCornersOfAScaledCanvasAreScreenPixels) {
    UiTests::UiFixture f;
    auto* scaler = f.canvas->gameObject()->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {540, 960};
    scaler->matchWidthOrHeight = 0.5f;
    // Applies the scaler without stepping a frame. Width and height both give a ratio of 2 (1080 /
    // 540 and 1920 / 960), so the match weight has no influence on this first factor.
    Canvas::RefreshAll();
    EXPECT_FLOAT_EQ(f.canvas->scaleFactor(), 2);
    ExpectNear(f.canvas->rectTransform()->rect().Size(), {540, 960});

    RectTransform* box = f.Rect("Box", nullptr, {100, 0}, {50, 20});
    Vector3 corners[4];
    box->GetWorldCorners(corners);
    // Index 0 is the bottom left corner and 2 the top right. The box centre lies 100 units right
    // of the middle, which is 200 pixels at scale 2, and half its width is 50 pixels: 540 + 200 -
    // 50 = 690.
    ExpectNear(Vector2(corners[0]), {540 + 150, 960 - 20});
    ExpectNear(Vector2(corners[2]), {540 + 250, 960 + 20});

    Screen::SetResolution(1920, 1080);
    f.ui.Step();
    // The expected size is derived from the factor now in force, so this ties the canvas rect to
    // the new resolution without fixing what the factor must be.
    ExpectNear(f.canvas->rectTransform()->rect().Size(),
               {1920 / f.canvas->scaleFactor(), 1080 / f.canvas->scaleFactor()});
}

}  // namespace
