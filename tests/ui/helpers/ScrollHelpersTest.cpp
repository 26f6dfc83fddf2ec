/*
 * Tests three helpers around a scroll view: one that snaps it to items, one that keeps a row of
 * page dots in step with it, and one that tells a tap from a drag. Build makes a view from real UI
 * objects; the tests then act through pointer input, direct calls or a set velocity, and step
 * frames where a glide has to finish. Positions are normalized from 0 to 1 over the content's
 * overhang, so five items of 600 px in a 600 px view give a range of 2400 px.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/testing/TestWorld.h"
#include "engine/testing/UiDriver.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "ui/helpers/ScrollHelpers.h"

namespace {

using namespace Engine;
using GameCore::UI::ScrollClickHelper;
using GameCore::UI::ScrollDotHelper;
using GameCore::UI::ScrollDotScript;
using GameCore::UI::ScrollRectHelper;

/// A 600 x 600 scroll view in the middle of a 1080 x 1920 screen, its content
/// made of `items` pages of 600, at position 0.
class ScrollFixture : public ::testing::Test {
protected:
    TestWorld world;
    UiDriver ui;
    Canvas* canvas = nullptr;
    ScrollRect* scroll = nullptr;
    RectTransform* content = nullptr;
    ScrollRectHelper* helper = nullptr;

    RectTransform* Rect(const std::string& name, Transform* parent, Vector2 size) {
        GameObject* go = GameObject::Create(name, parent);
        auto* rt = go->AddComponent<RectTransform>();
        rt->SetSizeDelta(size);
        return rt;
    }

    // The objects are wired up before the closing Step, so the helper's first frame sees its items
    // and settings. minVelocity is the speed in px/s to which a released view must slow before it
    // snaps; 0 means no wait.
    void Build(int items, bool vertical = false, float minVelocity = 100) {
        UiDriver::EnsureEventSystem();
        GameObject* root = GameObject::Create("Canvas");
        root->AddComponent<RectTransform>();
        canvas = root->AddComponent<Canvas>();
        RectTransform* view = Rect("View", root->transform(), {600, 600});
        view->gameObject()->AddComponent<Image>();
        Vector2 contentSize = vertical ? Vector2(600, 600.0f * items) : Vector2(600.0f * items, 600);
        content = Rect("Content", view, contentSize);
        for (int i = 0; i < items; ++i) Rect("Item" + std::to_string(i), content, {600, 600});
        scroll = view->gameObject()->AddComponent<ScrollRect>();
        scroll->content = content;
        scroll->horizontal = !vertical;
        scroll->vertical = vertical;
        scroll->movementType = ScrollRect::MovementType::Clamped;
        helper = view->gameObject()->AddComponent<ScrollRectHelper>();
        helper->snappToItemPos = true;
        helper->minVelocityToSnap = minVelocity;
        // A ScrollRect counts vertical position from the bottom, so item 0 at the top is at 1, and
        // at 0 in a horizontal view.
        helper->SetNormalizedPosition(vertical ? 1.0f : 0.0f);
        world.Step();
    }
    Vector2 Centre() const { return {540, 960}; }
};

// ---- snap points ----

struct PointsCase {
    const char* name;
    int items;
    bool vertical;
    // The expected point of item i is i / (items - 1), turned round for vertical views: five items
    // are 0.25 apart. A single item has no spacing to divide by and sits at the start, 0 or 1.
    std::vector<float> points;
};

class SnapPointsTest : public ScrollFixture, public ::testing::WithParamInterface<PointsCase> {};

TEST_P(SnapPointsTest, OnePointPerActiveItem) {
    const PointsCase& c = GetParam();
    Build(c.items, c.vertical);
    ASSERT_EQ(helper->snappPositions().size(), c.points.size());
    for (size_t i = 0; i < c.points.size(); ++i) EXPECT_FLOAT_EQ(helper->snappPositions()[i], c.points[i]) << i;
}

INSTANTIATE_TEST_SUITE_P(Views, SnapPointsTest,
                         ::testing::Values(PointsCase{"Horizontal", 5, false, {0, 0.25f, 0.5f, 0.75f, 1}},
                                           PointsCase{"Vertical", 5, true, {1, 0.75f, 0.5f, 0.25f, 0}},
                                           PointsCase{"SingleHorizontal", 1, false, {0}},
                                           PointsCase{"SingleVertical", 1, true, {1}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScrollFixture, DeactivatingAnItemRebuildsThePointsAndTellsTheCount) {
    Build(5);
    // Reads the points for five items before listening, so that the listener hears of the change
    // to four alone.
    helper->snappPositions();
    std::vector<int> counts;
    helper->ItemsCountChanged.Add([&counts](int n) { counts.push_back(n); });
    content->GetChild(4)->gameObject()->SetActive(false);
    EXPECT_EQ(helper->ItemsCount(), 4);
    EXPECT_EQ(counts, std::vector<int>{4});
    // Four items are a third apart, so item 3 moves from 0.75 to 1.
    EXPECT_FLOAT_EQ(helper->snappPositions()[3], 1.0f);
}

TEST_F(ScrollFixture, AnEmptyViewHasNoNearestItemAndSwitchesItselfOffOnAJump) {
    Build(0);
    EXPECT_EQ(helper->NearestIndex(0.5f), -1);
    EXPECT_EQ(helper->TargetByVelocity(0.5f), -1);
    helper->SetPosition(2, true, false);
    EXPECT_FALSE(helper->enabledHelper());
    // Switched on again so that the drag end reaches an enabled helper; with no items it still
    // must not begin a snap.
    helper->SetEnabledHelper(true);
    PointerEventData e;
    helper->OnEndDrag(e);
    world.Step(3);
    EXPECT_FALSE(helper->canSnapp);
}

// ---- target by velocity ----

struct FlingCase {
    const char* name;
    float position;
    float velocity;  // content velocity along x: negative moves towards higher positions
    // The nearest point is taken first, then moved on by one if the view has already passed it in
    // the fling's direction. Points lie at 0, 0.25, 0.5, 0.75 and 1: from 0.3 the nearest is item
    // 1, and -500 gives 2; from 0.2 the nearest is also item 1 but still ahead, so -500 keeps 1
    // and 500 gives 0.
    int index;
};

class FlingTargetTest : public ScrollFixture, public ::testing::WithParamInterface<FlingCase> {};

TEST_P(FlingTargetTest, NearestPointMovedOnInTheFlingsDirection) {
    const FlingCase& c = GetParam();
    Build(5);
    scroll->SetVelocity({c.velocity, 0});
    EXPECT_EQ(helper->TargetByVelocity(c.position), c.index);
}

// A speed of 0.5 counts as rest, so 0.3 stays with item 1. At position 1.0 no item lies further
// on, and the target stays 4.
INSTANTIATE_TEST_SUITE_P(Flings, FlingTargetTest,
                         ::testing::Values(FlingCase{"AtRest", 0.3f, 0, 1},
                                           FlingCase{"OnwardPastThePoint", 0.3f, -500, 2},
                                           FlingCase{"OnwardBeforeThePoint", 0.2f, -500, 1},
                                           FlingCase{"BackBeforeThePoint", 0.2f, 500, 0},
                                           FlingCase{"BackPastThePoint", 0.3f, 500, 1},
                                           FlingCase{"BarelyMoving", 0.3f, -0.5f, 1},
                                           FlingCase{"OnwardAtTheEnd", 1.0f, -500, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- snapping after drags ----

TEST_F(ScrollFixture, ASlowDragSnapsAtOnceToTheNearestItem) {
    Build(5);
    std::vector<int> ends;
    helper->EndDragIndexEvent.Add([&ends](int i) { ends.push_back(i); });
    // 400 px to the left in 8 s: about 50 px/s at the release, below the snap speed.
    ui.Drag(Centre(), Centre() - Vector2(400, 0), 8.0f, 80);
    ui.Step(1);
    // 400 of 2400 px is about 0.17, nearer to 0.25 than to 0, hence item 1.
    EXPECT_EQ(ends, std::vector<int>{1});
    ui.Step(240);
    EXPECT_NEAR(helper->normalizedPosition(), 0.25f, 0.002f);
    EXPECT_FALSE(helper->canSnapp);
    EXPECT_EQ(helper->GetCurrentTargetIndex(), 1);
}

TEST_F(ScrollFixture, AFastFlingWaitsForTheSpeedToDropThenSnapsOnward) {
    Build(5);
    // -1 would itself pass the speed check below, so the assertion that one event came stands
    // before it.
    float speedAtSnap = -1, positionAtSnap = -1;
    std::vector<int> ends;
    helper->EndDragIndexEvent.Add([&](int i) {
        ends.push_back(i);
        speedAtSnap = helper->velocity();
        positionAtSnap = helper->normalizedPosition();
    });
    // 150 px in 0.1 s is about 1500 px/s, far above the 100 at which a snap may start.
    ui.Drag(Centre(), Centre() - Vector2(150, 0), 0.1f, 5);
    EXPECT_TRUE(helper->checkVelocity);
    EXPECT_GT(helper->velocity(), 100);
    EXPECT_TRUE(ends.empty()) << "no snap while the view still coasts fast";
    ui.Step(600);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_LE(speedAtSnap, 100);
    // The coast carried the view past the point nearest to where the drag let go, and the snap goes
    // to the item at or after where the coast slowed down.
    EXPECT_GE(ends[0], 1);
    EXPECT_GE(helper->snappPositions()[static_cast<size_t>(ends[0])] + 1e-4f, positionAtSnap);
    EXPECT_NEAR(helper->normalizedPosition(), helper->snappPositions()[static_cast<size_t>(ends[0])], 0.002f);
}

TEST_F(ScrollFixture, WithoutAWaitTheSnapStartsInTheReleaseFrame) {
    // The same fling as above, but with a threshold of 0 the index is reported with no further
    // frame stepped.
    Build(5, false, 0);
    std::vector<int> ends;
    helper->EndDragIndexEvent.Add([&ends](int i) { ends.push_back(i); });
    ui.Drag(Centre(), Centre() - Vector2(150, 0), 0.1f, 5);
    EXPECT_EQ(ends.size(), 1u);
    EXPECT_TRUE(helper->canSnapp);
}

TEST_F(ScrollFixture, NextAndPreviousJumpClampedAndGlide) {
    Build(5);
    // The second argument asks for a jump without a glide: the position is right before any frame
    // runs.
    helper->SetPosition(3, true, false);
    EXPECT_NEAR(helper->normalizedPosition(), 0.75f, 1e-4f);
    // 3 + 2 is past the last item, so 4 comes back; below, 4 - 9 gives 0.
    EXPECT_EQ(helper->SetNextPosition(2), 4);
    EXPECT_TRUE(helper->canSnapp);
    world.Step(240);
    EXPECT_NEAR(helper->normalizedPosition(), 1.0f, 0.002f);
    EXPECT_EQ(helper->SetPreviousPosition(9), 0);
    // The last target is the one before the present target: 4, left for 0.
    EXPECT_EQ(helper->GetLastTargetIndex(), 4);
}

TEST_F(ScrollFixture, AGlideAskedToSwitchOffDoesSoWhenItArrives) {
    Build(5);
    // The third argument switches the helper off on arrival, so it must stay enabled while
    // gliding; the ScrollRect is disabled along with it.
    helper->SetPosition(2, false, true);
    EXPECT_TRUE(helper->enabledHelper());
    world.Step(240);
    EXPECT_FALSE(helper->enabledHelper());
    EXPECT_FALSE(scroll->enabled());
}

// ---- page dots ----

TEST_F(ScrollFixture, DotsFollowTheItemsAndSteerTheView) {
    Build(0);
    GameObject* holder = GameObject::Create("Dots", canvas->transform());
    holder->AddComponent<RectTransform>();
    // The scroll view under the dot holder, as the helper looks for it among its children.
    scroll->transform()->SetParent(holder->transform(), false);
    GameObject* dotTemplate = GameObject::Create("Dot", holder->transform());
    dotTemplate->AddComponent<RectTransform>();
    auto* origin = dotTemplate->AddComponent<ScrollDotScript>();
    GameObject* dotButton = GameObject::Create("Button", dotTemplate->transform());
    dotButton->AddComponent<RectTransform>();
    dotButton->AddComponent<Image>();
    dotButton->AddComponent<Button>();
    GameObject* selected = GameObject::Create("Selected", dotTemplate->transform());
    origin->selectedContent = selected;
    for (int i = 0; i < 4; ++i) Rect("Item" + std::to_string(i), content, {600, 600});
    // Build(0) left the content with no width, so it is widened to 4 * 600 for the new items.
    content->SetSizeDelta({2400, 600});

    auto* dots = holder->AddComponent<ScrollDotHelper>();
    dots->dotOrigin = origin;
    dots->dotsParent = holder->transform();
    // Called by hand because dotOrigin and dotsParent can be set only after AddComponent has
    // returned.
    dots->Awake();
    world.Step();
    ASSERT_EQ(dots->dots.size(), 4u);
    EXPECT_FALSE(dotTemplate->activeSelf());

    dots->dots[2]->GetComponentInChildren<Button>()->Click();
    EXPECT_EQ(helper->GetCurrentTargetIndex(), 2);
    for (int i = 0; i < 4; ++i) {
        ScrollDotScript* dot = dots->dots[static_cast<size_t>(i)].Get();
        // No frame has been stepped since the click: the selection follows the target at once and
        // not the moving view.
        EXPECT_EQ(dot->selectedContent->activeSelf(), i == 2) << i;
    }
    world.Step(240);
    EXPECT_NEAR(helper->normalizedPosition(), 2.0f / 3.0f, 0.002f);

    content->GetChild(3)->gameObject()->SetActive(false);
    EXPECT_EQ(helper->ItemsCount(), 3);
    EXPECT_TRUE(dots->dots[3]->gameObject()->activeSelf()) << "dots past the new count are left as they are";
}

// ---- taps told from drags ----

class ScrollClickTest : public ::testing::Test {
protected:
    TestWorld world;
    UiDriver ui;
    ScrollClickHelper* click = nullptr;
    int clicks = 0;

    void SetUp() override {
        UiDriver::EnsureEventSystem();
        GameObject* root = GameObject::Create("Canvas");
        root->AddComponent<RectTransform>();
        root->AddComponent<Canvas>();
        GameObject* item = GameObject::Create("Item", root->transform());
        item->AddComponent<RectTransform>()->SetSizeDelta({400, 400});
        item->AddComponent<Image>();
        click = item->AddComponent<ScrollClickHelper>();
        click->clickEvent.AddListener([this] { ++clicks; });
        world.Step();
    }
    // The item is 400 px wide and centred at 540, so even a 150 px move ends on it at 690, inside
    // its edge at 740. A refused click is thus due to the distance and not to leaving the item.
    void Press(float moved) {
        Vector2 start(540, 960);
        ui.PointerDown(start);
        ui.Step();
        ui.PointerMove(start + Vector2(moved, 0));
        ui.Step();
        ui.PointerUp(start + Vector2(moved, 0));
        ui.Step();
    }
};

TEST_F(ScrollClickTest, AddsAButtonWhenTheObjectHasNone) {
    EXPECT_NE(click->GetComponent<Button>(), nullptr);
}

struct MoveCase {
    const char* name;
    float moved;
    int clicks;
};

class ScrollClickThresholdTest : public ScrollClickTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(ScrollClickThresholdTest, ClickPassesOnlyWithinFiftyPixels) {
    Press(GetParam().moved);
    EXPECT_EQ(clicks, GetParam().clicks);
}

INSTANTIATE_TEST_SUITE_P(Moves, ScrollClickThresholdTest,
                         ::testing::Values(MoveCase{"Still", 0, 1}, MoveCase{"AtTheThreshold", 50, 1},
                                           MoveCase{"PastTheThreshold", 51, 0}, MoveCase{"FarAway", 150, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScrollClickTest, TheNextPressStartsAllowedAgain) {
    Press(51);
    EXPECT_EQ(clicks, 0);
    // The refusal lasts for one press: the helper allows clicks again after the release.
    EXPECT_TRUE(click->canClick());
    Press(0);
    EXPECT_EQ(clicks, 1);
}

}  // namespace
