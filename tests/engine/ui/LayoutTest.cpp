// Layout groups and the content size fitter: where children go and how big they get.
#include <gtest/gtest.h>

#include "engine/data/Resources.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Layout.h"
#include "tests/engine/ui/UiFixture.h"

namespace UiTests {
namespace {

// The mean of two opposite corners in world units, which does not depend on pivot or anchors as
// anchoredPosition does.
Vector2 Centre(RectTransform* rt) {
    Vector3 c[4];
    rt->GetWorldCorners(c);
    return Vector2((c[0] + c[2]) * 0.5f);
}
Vector2 SizeOf(RectTransform* rt) { return rt->rect().Size(); }

class LayoutTest : public ::testing::Test {
protected:
    /// A 400 x 200 group at the canvas origin (its bottom left at world (0, 0)).
    template <typename G>
    G* Group() {
        // The group is kept in the member that Child uses as parent, so Group has to be called
        // first. With anchors and pivot at the bottom left, sizeDelta is the actual size and y
        // counts up from the bottom, which puts the group's top at y 200.
        group = fx.Rect("Group", nullptr, Vector2(), Vector2(400, 200));
        group->SetAnchorMin(Vector2(0, 0));
        group->SetAnchorMax(Vector2(0, 0));
        group->SetPivot(Vector2(0, 0));
        group->SetAnchoredPosition(Vector2());
        return group->gameObject()->AddComponent<G>();
    }
    RectTransform* Child(const std::string& name, Vector2 size) { return fx.Rect(name, group, Vector2(), size); }

    UiFixture fx;
    RectTransform* group = nullptr;
};

TEST_F(LayoutTest, HorizontalGroupPlacesActiveChildrenLeftToRightByAlignment) {
    struct Case {
        TextAnchor alignment;
        float firstCentreX, centreY;
    };
    // Two 100 x 50 children, 10 apart, padding 5 all round: the block is 210 wide.
    const Case cases[] = {
        {TextAnchor::UpperLeft, 55, 170},    // x 5..105, y top 195 - 25
        {TextAnchor::MiddleCenter, 145, 100},  // (390 - 210) / 2 + 5 = 95 .. 195
        {TextAnchor::LowerRight, 235, 30},   // 5 + 180 = 185 .. 285
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.alignment));
        auto* g = Group<HorizontalLayoutGroup>();
        g->padding = RectOffset{5, 5, 5, 5};
        g->spacing = 10;
        g->childAlignment = c.alignment;
        auto* a = Child("A", Vector2(100, 50));
        // Comes between A and B in sibling order; if it took up a slot, B would be 220 to the
        // right of A instead of 110.
        auto* hidden = Child("Hidden", Vector2(100, 50));
        hidden->gameObject()->SetActive(false);
        auto* b = Child("B", Vector2(100, 50));
        g->SetLayout();
        EXPECT_NEAR(Centre(a).x, c.firstCentreX, 1e-3);
        EXPECT_NEAR(Centre(b).x, c.firstCentreX + 110, 1e-3);
        EXPECT_NEAR(Centre(a).y, c.centreY, 1e-3);
        EXPECT_EQ(SizeOf(a), Vector2(100, 50));  // sizes not controlled: kept
        Object::DestroyImmediate(group->gameObject());
    }
}

TEST_F(LayoutTest, VerticalGroupGoesTopDownAndReversedBottomUp) {
    auto* g = Group<VerticalLayoutGroup>();
    auto* a = Child("A", Vector2(50, 40));
    auto* b = Child("B", Vector2(50, 60));
    g->SetLayout();
    EXPECT_NEAR(Centre(a).y, 180, 1e-3);  // top 200 - 20
    EXPECT_NEAR(Centre(b).y, 130, 1e-3);  // 160 - 30
    EXPECT_NEAR(Centre(a).x, 25, 1e-3);
    // B now comes first from the top: its centre is at 200 - 30 = 170, and A follows at 140 - 20 =
    // 120.
    g->reverseArrangement = true;
    g->SetLayout();
    EXPECT_NEAR(Centre(b).y, 170, 1e-3);
    EXPECT_NEAR(Centre(a).y, 120, 1e-3);
}

TEST_F(LayoutTest, ControlledSizesUsePreferredThenShareTheRestOrShrinkToMinimum) {
    auto* g = Group<HorizontalLayoutGroup>();
    g->childControlWidth = true;
    g->childControlHeight = true;
    // Off, so that spare width goes by flexibleWidth alone. "Fixed" sets none and stays at its
    // preferred 100, while "Flexible" gets 100 + (400 - 200) = 300.
    g->childForceExpandWidth = false;
    g->childForceExpandHeight = true;
    auto* fixed = Child("Fixed", Vector2(10, 10));
    auto* e = fixed->gameObject()->AddComponent<LayoutElement>();
    e->preferredWidth = 100;
    e->minWidth = 50;
    auto* flexible = Child("Flexible", Vector2(10, 10));
    auto* f = flexible->gameObject()->AddComponent<LayoutElement>();
    f->preferredWidth = 100;
    f->minWidth = 50;
    f->flexibleWidth = 1;
    g->SetLayout();
    EXPECT_EQ(SizeOf(fixed), Vector2(100, 200));    // height forced to the group's
    EXPECT_EQ(SizeOf(flexible), Vector2(300, 200));  // takes the 200 left over

    // The share is (150 - 100) / (200 - 100) = 0.5, so each child gets 50 + 0.5 * (100 - 50) = 75.
    group->SetSizeDelta(Vector2(150, 200));  // preferred 200, minimum 100: half-way
    g->SetLayout();
    EXPECT_NEAR(SizeOf(fixed).x, 75, 1e-3);
    EXPECT_NEAR(SizeOf(flexible).x, 75, 1e-3);
    // The two minimums add up to 100, so the children stick out of the 20 wide group rather than
    // shrink further.
    group->SetSizeDelta(Vector2(20, 200));  // below the minimums: never smaller than them
    g->SetLayout();
    EXPECT_NEAR(SizeOf(fixed).x, 50, 1e-3);
}

TEST_F(LayoutTest, FitterSizesTheGroupToItsChildrenAndIgnoredChildrenStayPut) {
    auto* g = Group<HorizontalLayoutGroup>();
    // Left 10 and right 20 count towards the fitted width; top and bottom are 0, so they add
    // nothing to the preferred height checked at the end.
    g->padding = RectOffset{10, 20, 0, 0};
    g->spacing = 5;
    auto* fitter = group->gameObject()->AddComponent<ContentSizeFitter>();
    fitter->horizontalFit = ContentSizeFitter::FitMode::PreferredSize;
    Child("A", Vector2(100, 50));
    Child("B", Vector2(60, 80));
    auto* ignored = Child("Ignored", Vector2(500, 500));
    // At 500 x 500 this child would dominate both preferred sizes if it were counted.
    ignored->gameObject()->AddComponent<LayoutElement>()->ignoreLayout = true;
    ignored->SetAnchoredPosition(Vector2(7, 7));
    // This one call on the group must also apply the fitter, as no frame is stepped before the
    // width is checked.
    g->SetLayout();
    EXPECT_NEAR(SizeOf(group).x, 10 + 100 + 5 + 60 + 20, 1e-3);
    EXPECT_NEAR(SizeOf(group).y, 200, 1e-3);  // vertical left alone
    EXPECT_EQ(ignored->anchoredPosition(), Vector2(7, 7));
    // Axis 1 is the vertical one. Across its direction a horizontal group needs room for its
    // tallest child, max(50, 80) = 80, not for the sum.
    EXPECT_NEAR(g->GetPreferredSize(1), 80, 1e-3);
}

TEST_F(LayoutTest, GroupsFollowChangesEveryFrameAndOnForcedUpdates) {
    auto* g = Group<HorizontalLayoutGroup>();
    auto* a = Child("A", Vector2(100, 50));
    auto* b = Child("B", Vector2(100, 50));
    // There is no SetLayout call in this test: the frame step has to run the layout by itself.
    fx.world.Step();
    EXPECT_NEAR(Centre(b).x, 150, 1e-3);
    a->gameObject()->SetActive(false);
    // Applies the change without a frame in between. With A gone, B moves into the first slot, x 0
    // to 100, centre 50.
    Canvas::ForceUpdateCanvases();
    EXPECT_NEAR(Centre(b).x, 50, 1e-3);
    a->gameObject()->SetActive(true);
    fx.world.Step();
    EXPECT_NEAR(Centre(b).x, 150, 1e-3);
    // Disabled before A is hidden; a group still at work would move B back to 50.
    g->SetEnabled(false);
    a->gameObject()->SetActive(false);
    Canvas::ForceUpdateCanvases();
    EXPECT_NEAR(Centre(b).x, 150, 1e-3);  // a disabled group leaves its children
}

TEST_F(LayoutTest, DegenerateGroupsDoNothing) {
    // A group on an object without a rect, or with no children, places nothing and does not fail.
    GameObject* plain = GameObject::Create("Plain");
    auto* g = plain->AddComponent<VerticalLayoutGroup>();
    // Gives the group a child to place, so the lack of a rect is what leaves it with nothing to
    // do.
    GameObject::Create("Child", plain->transform());
    g->SetLayout();
    EXPECT_EQ(g->GetPreferredSize(0), 0);
    auto* empty = Group<VerticalLayoutGroup>();
    empty->SetLayout();
    EXPECT_EQ(empty->GetPreferredSize(1), 0);
    // A fitter without a group leaves its object's size.
    auto* lone = fx.Rect("Lone", nullptr, Vector2(), Vector2(30, 30));
    auto* fitter = lone->gameObject()->AddComponent<ContentSizeFitter>();
    // A fit mode is set, but no group supplies a size. Treating that as a size of 0 would collapse
    // the object instead of keeping its 30 x 30.
    fitter->horizontalFit = ContentSizeFitter::FitMode::MinSize;
    fitter->SetLayout();
    EXPECT_EQ(SizeOf(lone), Vector2(30, 30));
}

}  // namespace
}  // namespace UiTests
