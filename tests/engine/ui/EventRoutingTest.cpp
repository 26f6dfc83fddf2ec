/*
 * Sends simulated taps, drags, mouse moves and key presses through the event system and checks
 * which UI objects react, and in what order. Four fixtures on a common base split the ground:
 * press, click and drag routing on the screen canvas, ray hits on a world-space canvas, hover
 * enter and exit, and keyboard selection. Widgets are built first, input is injected next, and the
 * outcome is read from counters, from recorder components that append to a journal, or from the
 * event system's current selection. Canvas units equal screen pixels, with the centre at (540,
 * 960).
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "UiFixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Camera.h"
#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/ScrollRect.h"

namespace {

using namespace Engine;
using Journal = std::vector<std::string>;

// One journal serves all recorders and outlives a single test, so each test has to start with it
// empty; EventRouting::SetUp sees to that.
Journal& Log() {
    static Journal journal;
    return journal;
}

/// Records every pointer event it gets, under its object's name.
class Recorder : public Behaviour, public IPointerDownHandler, public IPointerUpHandler, public IPointerClickHandler,
                 public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
public:
    void Note(const char* what) { Log().push_back(ObjectName() + "." + what); }
    void OnPointerDown(PointerEventData&) override { Note("down"); }
    void OnPointerUp(PointerEventData&) override { Note("up"); }
    void OnPointerClick(PointerEventData&) override { Note("click"); }
    void OnBeginDrag(PointerEventData&) override { Note("begin"); }
    // Folds a run of drag events into one entry, so the expected journal does not depend on the
    // number of steps in the gesture. An entry of another kind, or from another object, starts a
    // new run.
    void OnDrag(PointerEventData&) override { if (Log().empty() || Log().back() != ObjectName() + ".drag") Note("drag"); }
    void OnEndDrag(PointerEventData&) override { Note("end"); }
};

/// Presses and clicks only (no drag handler).
class PressRecorder : public Behaviour, public IPointerDownHandler, public IPointerUpHandler, public IPointerClickHandler {
public:
    void Note(const char* what) { Log().push_back(ObjectName() + "." + what); }
    void OnPointerDown(PointerEventData&) override { Note("down"); }
    void OnPointerUp(PointerEventData&) override { Note("up"); }
    void OnPointerClick(PointerEventData&) override { Note("click"); }
};

/// Only drags, like a helper placed beside a scroll view.
class DragHelper : public Behaviour, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
public:
    int begins = 0, drags = 0, ends = 0;
    void OnBeginDrag(PointerEventData&) override { ++begins; }
    void OnDrag(PointerEventData&) override { ++drags; }
    void OnEndDrag(PointerEventData&) override { ++ends; }
};

class EventRouting : public ::testing::Test, protected UiTests::UiFixture {
protected:
    void SetUp() override { Log().clear(); }

    // The listener keeps the raw pointer, so the counter must live at least until the button's
    // last click.
    Button* MakeButton(const std::string& name, Transform* parent, Vector2 at, int* clicks) {
        auto* image = Widget(name, parent, at, {200, 100});
        auto* button = image->gameObject()->AddComponent<Button>();
        button->onClick.AddListener([clicks] { ++*clicks; });
        return button;
    }
    Vector2 Centre() const { return {540, 960}; }
};

TEST_F(EventRouting, TapClicksTheTopMostButtonWithListenersInOrder) {
    int below = 0, above = 0;
    MakeButton("Below", nullptr, {0, 0}, &below);
    // Same rect as "Below" but created later, which makes it the later sibling and so the one on
    // top.
    Button* top = MakeButton("Above", nullptr, {0, 0}, &above);
    std::vector<int> order;
    top->onClick.AddListener([&] { order.push_back(1); });
    top->onClick.AddListener([&] { order.push_back(2); });
    ui.Tap(Centre());
    EXPECT_EQ(below, 0);
    EXPECT_EQ(above, 1);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));

    ui.Tap(Centre() + Vector2(150, 0));  // beside both
    EXPECT_EQ(above, 1);
}

TEST_F(EventRouting, AButtonShrunkToNothingNoLongerTakesTapsAnywhere) {
    int below = 0, shrunk = 0, child = 0;
    MakeButton("Below", nullptr, {300, -300}, &below);
    Button* gone = MakeButton("Gone", nullptr, {-200, 0}, &shrunk);
    MakeButton("Child", gone->transform(), {0, 0}, &child);
    // A zero x scale flattens the rect to a line and leaves its matrix without an inverse, so a
    // screen point can't be mapped back into it. The three taps try a neighbour, the button's own
    // spot and an unrelated spot, to show that it is hit at none of them.
    gone->transform()->SetLocalScale(Vector3(0, 1, 1));
    ui.Tap(Centre() + Vector2(300, -300));
    ui.Tap(Centre() + Vector2(-200, 0));
    ui.Tap(Centre());
    EXPECT_EQ(below, 1) << "the button beside it gets its tap";
    EXPECT_EQ(shrunk, 0);
    EXPECT_EQ(child, 0) << "nor anything under it";
    gone->transform()->SetLocalScale(Vector3::One());
    // The child covers this spot too and lies above its parent, so the child gets the tap.
    ui.Tap(Centre() + Vector2(-200, 0));
    EXPECT_EQ(child, 1) << "back to its size, the top one takes taps again";
}

TEST_F(EventRouting, CanvasGroupsAboveAButtonDecideClicksAndHits) {
    struct Case {
        const char* name;
        bool outerInteractable, outerBlocks, innerIgnoresParents, innerInteractable;
        bool clicked;
        bool hitsBelow;  // the tap falls through to the button underneath
    };
    // A group that is not interactable still catches the tap, so neither button clicks; one that
    // blocks no raycasts lets it through to the button underneath. ignoreParentGroups on the inner
    // group cuts off both effects of the outer one.
    const Case cases[] = {
        {"all open", true, true, false, true, true, false},
        {"outer not interactable", false, true, false, true, false, false},
        {"outer not interactable, inner ignores parents", false, true, true, true, true, false},
        {"inner not interactable", true, true, false, false, false, false},
        {"outer blocks no raycasts", true, false, false, true, false, true},
        {"outer blocks none, inner ignores parents", true, false, true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int under = 0, clicks = 0;
        RectTransform* panel = Rect("Panel", nullptr, {0, 0}, {600, 600});
        // Panel already exists, so Under would land on top of it; moving it to the first place
        // puts it below.
        MakeButton("Under", nullptr, {0, 0}, &under)->transform()->SetAsFirstSibling();
        auto* outer = panel->gameObject()->AddComponent<CanvasGroup>();
        outer->interactable = c.outerInteractable;
        outer->blocksRaycasts = c.outerBlocks;
        RectTransform* inner = Rect("Inner", panel, {0, 0}, {400, 400});
        auto* innerGroup = inner->gameObject()->AddComponent<CanvasGroup>();
        innerGroup->ignoreParentGroups = c.innerIgnoresParents;
        innerGroup->interactable = c.innerInteractable;
        MakeButton("Button", inner, {0, 0}, &clicks);

        ui.Tap(Centre());
        EXPECT_EQ(clicks, c.clicked ? 1 : 0);
        EXPECT_EQ(under, c.hitsBelow ? 1 : 0);
        // Raycast blocking plays no part in this: with "outer blocks no raycasts" the button
        // counts as interactable (true and true) although the tap does not reach it.
        const bool groupsAllow = (c.innerIgnoresParents || c.outerInteractable) && c.innerInteractable;
        EXPECT_EQ(UiDriver::IsInteractable("Canvas/Panel/Inner/Button"), groupsAllow);
        // Both go before the next case, which builds objects of the same names. Their listeners
        // also point at under and clicks, which end with this pass.
        Object::DestroyImmediate(panel->gameObject());
        Object::DestroyImmediate(UiDriver::Find("Canvas/Under"));
    }
}

TEST_F(EventRouting, DragPastTheThresholdGivesThePressToTheDragObject) {
    RectTransform* list = Rect("List", nullptr, {0, 0}, {800, 800});
    list->gameObject()->AddComponent<Image>();
    list->gameObject()->AddComponent<Recorder>();
    int clicks = 0;
    // Item handles presses and clicks but not drags, so a drag that starts on it goes to List, its
    // parent.
    MakeButton("Item", list, {0, 0}, &clicks)->gameObject()->AddComponent<PressRecorder>();

    ui.Drag(Centre(), Centre() + Vector2(0, 9), 0.1f, 3);  // under the 10 px threshold
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(Log(), (Journal{"Item.down", "Item.up", "Item.click"}));

    Log().clear();
    // 200 px in 4 steps is 50 px a step, so the first one passes the threshold. The list begins
    // its drag before the item is released, and the item gets no click because it has lost the
    // press.
    ui.Drag(Centre(), Centre() + Vector2(0, 200), 0.2f, 4);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(Log(), (Journal{"Item.down", "List.begin", "Item.up", "List.drag", "List.end"}));
}

TEST_F(EventRouting, EveryHandlerBesideAScrollRectGetsTheDrag) {
    RectTransform* view = Rect("View", nullptr, {0, 0}, {600, 600});
    view->gameObject()->AddComponent<Image>();
    RectTransform* content = Rect("Content", view, {0, 0}, {600, 2000});
    auto* scroll = view->gameObject()->AddComponent<ScrollRect>();
    // Shares the object with the ScrollRect, so the drag has to reach both of them and not stop at
    // the first handler found.
    auto* helper = view->gameObject()->AddComponent<DragHelper>();
    scroll->content = content;
    scroll->horizontal = false;
    // The content is 1400 higher than the view, so its offset runs from -700 at the top end to 700
    // at the bottom end.
    content->SetAnchoredPosition({0, -700});  // top edge at the top of the view

    ui.Drag(Centre(), Centre() + Vector2(0, 300), 0.25f, 5);
    EXPECT_EQ(helper->begins, 1);
    EXPECT_EQ(helper->ends, 1);
    // The gesture is 5 steps of 60 px. The first one begins the drag, so at least the other 4 must
    // arrive as drag events.
    EXPECT_GE(helper->drags, 4);
    // The content follows the pointer from where the drag began (one step past the threshold),
    // then coasts on in the release frame.
    EXPECT_GE(content->anchoredPosition().y, -700 + 240 - 1e-3);
    // Four steps of 60 px bring the content to -460 and the coast adds a little; had it also
    // followed the first step, it would be at -400 or beyond.
    EXPECT_LT(content->anchoredPosition().y, -700 + 300);
}

TEST_F(EventRouting, ScrollRectCoastsAfterReleaseAndStopsAtItsClampedEnd) {
    RectTransform* view = Rect("View", nullptr, {0, 0}, {600, 600});
    view->gameObject()->AddComponent<Image>();
    RectTransform* content = Rect("Content", view, {0, -700}, {600, 2000});
    auto* scroll = view->gameObject()->AddComponent<ScrollRect>();
    scroll->content = content;
    scroll->horizontal = false;
    scroll->movementType = ScrollRect::MovementType::Clamped;
    // The normalized position is (700 - y) / 1400: 1 at y -700, 0 at y 700. The 0.5 set at the end
    // therefore means y 0.
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1, 1e-3);

    ui.Drag(Centre(), Centre() + Vector2(0, 300), 0.1f, 5);
    const float released = content->anchoredPosition().y;
    EXPECT_GT(scroll->velocity().y, 100);
    ui.Step(10);
    EXPECT_GT(content->anchoredPosition().y, released);  // inertia
    ui.Step(600);
    // An exact comparison: the coasting has to stop, not just fade to a tiny speed.
    EXPECT_EQ(scroll->velocity(), Vector2::Zero());
    EXPECT_LE(content->anchoredPosition().y, 700 + 1e-3);  // never past the bottom end
    EXPECT_GE(scroll->verticalNormalizedPosition(), -1e-3);

    scroll->SetVerticalNormalizedPosition(0.5f);
    EXPECT_NEAR(content->anchoredPosition().y, 0, 1e-2);
}

TEST_F(EventRouting, NoEventSystemNoClicks) {
    int clicks = 0;
    MakeButton("Button", nullptr, {0, 0}, &clicks);
    // This turns off the routing only. The tap reaches no button, while Click() called on the
    // component still runs its listeners.
    EventSystem::current()->SetEnabled(false);
    ui.Tap(Centre());
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(UiDriver::Find("Canvas/Button")->GetComponent<Button>()->Click());
    EXPECT_EQ(clicks, 1);
}

}  // namespace

namespace {

/// A world-space canvas 4 x 4 units at the origin facing +z, with a 1 x 1 button at its
/// centre, seen by the main camera from z -10.
class WorldSpaceCanvas : public ::testing::Test, protected UiTests::UiFixture {
protected:
    void SetUp() override {
        GameObject* eye = GameObject::Create("Eye");
        // The canvas has no worldCamera at first, so it is this tag that makes the camera the one
        // its rays are cast from.
        eye->SetTag("MainCamera");
        camera = eye->AddComponent<Camera>();
        eye->transform()->SetPosition(Vector3(0, 0, -10));
        GameObject* board = GameObject::Create("Board");
        board->SetActive(false);  // set up as designer data would be, before it is enabled
        auto* rect = board->AddComponent<RectTransform>();
        rect->SetSizeDelta({4, 4});
        world = board->AddComponent<Canvas>();
        world->renderMode = RenderMode::WorldSpace;
        board->SetActive(true);
        auto* image = Widget("Press", rect, {0, 0}, {1, 1});
        button = image->gameObject()->AddComponent<Button>();
        button->onClick.AddListener([this] { ++clicks; });
    }
    // Projects a world point to the screen pixels that the pointer calls take; the depth in z is
    // dropped.
    Vector2 ScreenOf(const Vector3& p) const {
        const Vector3 s = camera->WorldToScreenPoint(p);
        return {s.x, s.y};
    }
    // Counts the objects under a point without pressing, so clicks stays as it was.
    int Hits(const Vector2& at) {
        std::vector<RaycastResult> results;
        EventSystem::RaycastAll(at, results);
        return static_cast<int>(results.size());
    }

    Camera* camera = nullptr;
    // Hides the fixture's own member of this name, which Hovering steps; inside this class, world
    // means the canvas.
    Canvas* world = nullptr;
    Button* button = nullptr;
    int clicks = 0;
};

TEST_F(WorldSpaceCanvas, APointerHitsItWhereTheCameraRayMeetsItsPlane) {
    // The button reaches 0.5 each way from the origin, so (0.3, -0.3) is on it. The next point,
    // (0.8, 0), is off the button but still on the canvas, which reaches 2.
    ui.Tap(ScreenOf({0.3f, -0.3f, 0}));
    EXPECT_EQ(clicks, 1) << "inside the button";
    ui.Tap(ScreenOf({0.8f, 0, 0}));
    EXPECT_EQ(clicks, 1) << "beside it";

    // Turned and moved, the canvas is still hit on its own plane.
    world->transform()->SetPosition(Vector3(2, 0, 5));
    world->transform()->SetRotation(Quaternion::Euler(0, 30, 0));
    // Read after the canvas has moved, because the button moves along with it.
    const Vector3 centre = button->transform()->position();
    ui.Tap(ScreenOf(centre));
    EXPECT_EQ(clicks, 2);

    // An event camera of its own replaces the main one.
    GameObject* other = GameObject::Create("Side");
    auto* side = other->AddComponent<Camera>();
    other->transform()->SetPosition(Vector3(40, 0, -10));
    // Both cameras face the same way 40 units apart, so one pixel gives two parallel rays that far
    // from each other, and the side camera's ray passes by the 4 unit wide canvas. Projecting the
    // centre through the side camera itself gives a pixel that does hit.
    world->worldCamera = side;
    EXPECT_EQ(Hits(ScreenOf(centre)), 0) << "the main camera's screen point misses through the side camera";
    const Vector3 seen = side->WorldToScreenPoint(centre);
    EXPECT_EQ(Hits({seen.x, seen.y}), 1);
}

TEST_F(WorldSpaceCanvas, NothingIsHitBehindTheCameraAlongThePlaneOrWithoutACamera) {
    const Vector2 centre = ScreenOf(Vector3::Zero());
    // Stops the test if the plain setup gives no hit, since the zeros expected below would then
    // prove nothing.
    ASSERT_EQ(Hits(centre), 1);
    // The eye is at z -10 looking along +z, so its ray meets a plane at z -20 only at a negative
    // distance.
    world->transform()->SetPosition(Vector3(0, 0, -20));  // behind the eye
    EXPECT_EQ(Hits(centre), 0);
    world->transform()->SetPosition(Vector3::Zero());
    // The ray now runs along the canvas plane, so there is no single point where the two meet.
    world->transform()->SetRotation(Quaternion::Euler(0, 90, 0));  // seen edge-on
    EXPECT_EQ(Hits(centre), 0);
    world->transform()->SetRotation(Quaternion::Identity());
    camera->gameObject()->SetTag("Untagged");
    EXPECT_EQ(Hits(centre), 0) << "no camera to cast from";
}

TEST_F(WorldSpaceCanvas, AnOverlayCanvasSortedAboveTakesTheTap) {
    int overlayClicks = 0;
    // canvas is the fixture's screen canvas; the world-space one keeps its default order, below 5.
    canvas->sortingOrder = 5;
    // Fills the 1080 x 1920 screen, so it lies over the world-space button wherever that is
    // projected.
    auto* image = Widget("Cover", nullptr, {0, 0}, {1080, 1920});
    image->gameObject()->AddComponent<Button>()->onClick.AddListener([&] { ++overlayClicks; });
    ui.Tap(ScreenOf(Vector3::Zero()));
    EXPECT_EQ(overlayClicks, 1);
    EXPECT_EQ(clicks, 0);
}

}  // namespace

namespace {

/// Notes enters and exits as "name+" and "name-".
class HoverRecorder : public Behaviour, public IPointerEnterHandler, public IPointerExitHandler {
public:
    // Must be set before the first pointer event, since both handlers write through it;
    // Hovering::Note does so as it adds the component.
    std::vector<std::string>* journal = nullptr;
    void OnPointerEnter(PointerEventData&) override { journal->push_back(ObjectName() + "+"); }
    void OnPointerExit(PointerEventData&) override { journal->push_back(ObjectName() + "-"); }
};

class Hovering : public ::testing::Test, protected UiTests::UiFixture {
protected:
    /// A panel (centre 540, 960; 600 x 200) holding A on the left and B on the right.
    void SetUp() override {
        auto* panel = Widget("Panel", nullptr, {0, 0}, {600, 200});
        Note(panel->gameObject());
        // A covers x 290 to 490 and B 590 to 790, which leaves a strip between them where the
        // pointer is over the panel alone.
        a = Widget("A", panel->transform(), {-150, 0}, {200, 100});
        b = Widget("B", panel->transform(), {150, 0}, {200, 100});
        Note(a->gameObject());
        Note(b->gameObject());
        button = b->gameObject()->AddComponent<Button>();
    }
    void Note(GameObject* go) { go->AddComponent<HoverRecorder>()->journal = &journal; }
    // The injected move is noticed when the world steps, so the step has to come before the
    // journal is read.
    void MouseTo(Vector2 at) {
        Input::InjectMouseMove(at);
        world.Step();
    }
    // Hands over the entries and leaves the journal empty, so each check sees just the events
    // since the last one.
    std::vector<std::string> Take() { return std::exchange(journal, {}); }

    Image* a = nullptr;
    Image* b = nullptr;
    Button* button = nullptr;
    std::vector<std::string> journal;
};

TEST_F(Hovering, TheMouseEntersAndLeavesObjectsUpToTheirCommonParent) {
    // Enters are told from the innermost object outwards, hence A before Panel.
    MouseTo({390, 960});
    EXPECT_EQ(Take(), (std::vector<std::string>{"A+", "Panel+"}));
    MouseTo({395, 960});
    EXPECT_TRUE(Take().empty()) << "still over A";
    MouseTo({690, 960});
    EXPECT_EQ(Take(), (std::vector<std::string>{"A-", "B+"})) << "the panel stays entered";
    EXPECT_TRUE(button->isPointerInside());
    EXPECT_EQ(button->currentSelectionState(), Selectable::SelectionState::Highlighted);
    MouseTo({540, 960});  // the panel between them
    EXPECT_EQ(Take(), (std::vector<std::string>{"B-"}));
    EXPECT_FALSE(button->isPointerInside());
    MouseTo({20, 20});
    EXPECT_EQ(Take(), (std::vector<std::string>{"Panel-"}));
}

TEST_F(Hovering, AFingerEntersAtItsPressFollowsItsMovesAndLeavesAtItsRelease) {
    ui.PointerDown({390, 960});
    EXPECT_EQ(Take(), (std::vector<std::string>{"A+", "Panel+"}));
    ui.PointerMove({690, 960});
    EXPECT_EQ(Take(), (std::vector<std::string>{"A-", "B+"}));
    // A lifted finger is over nothing, so the release exits the panel as well, though the position
    // is still inside it.
    ui.PointerUp({690, 960});
    EXPECT_EQ(Take(), (std::vector<std::string>{"B-", "Panel-"}));
    // A hovered object destroyed meanwhile is simply not told.
    ui.PointerDown({690, 960});
    // Drops the entries of the press, leaving the next check with those of the release.
    Take();
    Object::DestroyImmediate(b->gameObject());
    ui.PointerUp({690, 960});
    EXPECT_EQ(Take(), (std::vector<std::string>{"Panel-"}));
}

class Navigating : public ::testing::Test, protected UiTests::UiFixture {
protected:
    /// A 2 x 2 grid of buttons: TL TR over BL BR, 300 apart.
    void SetUp() override {
        const char* names[] = {"TL", "TR", "BL", "BR"};
        for (int i = 0; i < 4; ++i) {
            // i % 2 picks the column and i < 2 the row, so the indices used below are 0 TL, 1 TR,
            // 2 BL and 3 BR; i = 2, for example, gives (-150, -150).
            auto* image = Widget(names[i], nullptr, {i % 2 ? 150.0f : -150.0f, i < 2 ? 150.0f : -150.0f}, {200, 100});
            buttons[i] = image->gameObject()->AddComponent<Button>();
            buttons[i]->onClick.AddListener([this, i] { clicked.push_back(i); });
        }
    }
    GameObject* Selected() const { return EventSystem::current()->currentSelectedGameObject(); }
    // Corners 0 and 2 are opposite each other, so their mean is the centre, here directly usable
    // as a tap position.
    static Vector2 CentreOf(Button* b) {
        Vector3 c[4];
        static_cast<RectTransform*>(b->transform())->GetWorldCorners(c);
        return Vector2((c[0] + c[2]) * 0.5f);
    }
    Button* buttons[4] = {};
    std::vector<int> clicked;
};

TEST_F(Navigating, ArrowKeysMoveTheSelectionToTheNeighbourAndReturnClicksIt) {
    EventSystem::current()->firstSelectedGameObject = buttons[0]->gameObject();
    ui.PressKey(KeyCode::RightArrow);
    EXPECT_EQ(Selected(), buttons[0]->gameObject()) << "the first press selects the first object";
    EXPECT_TRUE(buttons[0]->hasSelection());
    struct Step {
        KeyCode key;
        int expected;
    };
    // Each step starts from where the one before ended: TL, then TR, BR, BL, BL again, and back to
    // TL.
    const Step steps[] = {{KeyCode::RightArrow, 1}, {KeyCode::DownArrow, 3}, {KeyCode::LeftArrow, 2},
                          {KeyCode::LeftArrow, 2},  // nothing further left: it stays
                          {KeyCode::UpArrow, 0}};
    for (const Step& s : steps) {
        ui.PressKey(s.key);
        EXPECT_EQ(Selected(), buttons[s.expected]->gameObject()) << static_cast<int>(s.key);
    }
    EXPECT_FALSE(buttons[2]->hasSelection()) << "the one left is deselected";
    ui.PressKey(KeyCode::Return);
    EXPECT_EQ(clicked, (std::vector<int>{0}));

    // A disabled neighbour is passed over for the next one that way; explicit navigation
    // names its own; an object with None takes no part.
    buttons[1]->SetInteractable(false);
    // BL is straight below TL and so not to its right, which leaves BR as the candidate.
    ui.PressKey(KeyCode::RightArrow);
    EXPECT_EQ(Selected(), buttons[3]->gameObject()) << "TR is off: BR, across";
    buttons[3]->navigation.mode = Navigation::Mode::Explicit;
    // BL is level with BR, not above it, so reaching it with the up key shows that the explicit
    // link overrides the geometry.
    buttons[3]->navigation.selectOnUp = buttons[2];
    ui.PressKey(KeyCode::UpArrow);
    EXPECT_EQ(Selected(), buttons[2]->gameObject());
    buttons[0]->navigation.mode = Navigation::Mode::None;
    // BR is no candidate either, as it is level with BL.
    ui.PressKey(KeyCode::UpArrow);
    EXPECT_EQ(Selected(), buttons[2]->gameObject()) << "TL takes no part, TR is off: BL stays";
}

TEST_F(Navigating, APressSelectsWhatItHitsAndEmptySpaceSelectsNothing) {
    ui.Tap(CentreOf(buttons[3]));
    EXPECT_EQ(Selected(), buttons[3]->gameObject());
    EXPECT_EQ(buttons[3]->currentSelectionState(), Selectable::SelectionState::Selected);
    ui.Tap(Vector2(20, 20));
    EXPECT_EQ(Selected(), nullptr);
    EXPECT_FALSE(buttons[3]->hasSelection());
    // A selected object that is switched off is deselected.
    buttons[1]->Select();
    EXPECT_TRUE(buttons[1]->hasSelection());
    // No frame is stepped before the check, so switching the object off must itself clear the
    // selection. Return then has nothing to click.
    buttons[1]->gameObject()->SetActive(false);
    EXPECT_EQ(Selected(), nullptr);
    ui.PressKey(KeyCode::Return);
    EXPECT_EQ(clicked, (std::vector<int>{3})) << "only the tap clicked";
}

}  // namespace
