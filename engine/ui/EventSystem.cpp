/*
 * Routes each frame's queued pointer input, arrow keys and Return to handler components on UI
 * objects. Process works through the events in order: it hit-tests with RaycastAll, brings the
 * pointer's hover chain up to date with Hover, then lets Press, Move or Release call the press,
 * drag and click handlers, and Navigate follows at the end. RaycastAll sends one Walk through the
 * root canvases and sorts the hits. Enabled systems, pressed pointers and hover chains live in one
 * EventState shared by the EventSystem objects, while the selection belongs to each object. Drags
 * and clicks need a Press first, since it creates the stored pointer data.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

#include "engine/runtime/Runtime.h"
#include "engine/runtime/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace Engine {
namespace {

// State shared by all event systems. systems is kept in the order of enabling, so its last element
// is the one that routes; a pointer has an entry in pointers from the end of its Press until its
// Up is taken.
struct EventState {
    std::vector<EventSystem*> systems;
    std::map<int, PointerEventData> pointers;  // pressed pointers
    std::map<int, std::vector<Ref<GameObject>>> hovered;  // each pointer's enter object and those above it
    bool installed = false;
};

void ResetEvents();

EventState& State() {
    static EventState state;
    static bool subscribed = false;
    // The flag stays outside EventState because ResetEvents overwrites that object; a flag inside
    // it would fall back to false and the handler would be added again after a reset.
    if (!subscribed) {
        subscribed = true;
        Runtime::OnReset().Add(Event<>::Handler(&ResetEvents));
    }
    return state;
}

// The fresh state also has installed false, so the next OnEnable after a reset registers Process
// again.
void ResetEvents() { State() = EventState{}; }

}  // namespace

// Taking this system off the list hands routing back to the one enabled before it, if this was the
// last.
void EventSystem::OnDisable() { std::erase(State().systems, this); }
void EventSystem::OnDestroy() {
    std::erase(State().systems, this);
    selected_ = nullptr;
}

namespace {

// A canvas without any raycaster lets hits through; once it has some, at least one must be
// enabled.
bool RaycasterAllows(const Canvas& canvas) {
    auto raycasters = canvas.GetComponents<GraphicRaycaster>();
    return raycasters.empty() || std::any_of(raycasters.begin(), raycasters.end(),
                                             [](GraphicRaycaster* r) { return r->enabled(); });
}

/// What a component is to the hit test, found once per dynamic type.
enum class Role : unsigned char { Unknown, None, Canvas, Group, Graphic };

// Looks the role up in a table indexed by type tag, so the casts run once per type. The table
// grows on demand: tag 12 with 5 entries resizes it to 13, and the new slots start as Unknown.
Role RoleOf(Component* c) {
    static std::vector<Role> roles;  // by type tag (main thread only, like the walk)
    const std::uint32_t tag = c->TypeTag();
    if (tag >= roles.size()) roles.resize(tag + 1, Role::Unknown);
    Role& role = roles[tag];
    if (role == Role::Unknown) {
        role = TagCast<Canvas>(c)        ? Role::Canvas
               : TagCast<CanvasGroup>(c) ? Role::Group
               : TagCast<Graphic>(c)     ? Role::Graphic
                                         : Role::None;
    }
    return role;
}

/// Collects hits depth-first in draw order, carrying the canvas and canvas-group
/// state and the parent's rect down the hierarchy. Parents come first, so each
/// rect transform is brought in step once and its rect found from its parent's,
/// and each graphic costs one point transform and one rect test.
struct Walk {
    Vector3 point;  // world point tested (on a world-space canvas: where the ray meets its plane)
    Vector2 screen;
    std::vector<RaycastResult>& results;
    // Counts on across the root canvases of one RaycastAll, so of two roots with equal sorting
    // order the one visited later ends up on top.
    int depth = 0;

    // The last three parameters are copies: a canvas or group found here changes them for this
    // object and its descendants, but not for its siblings.
    void Visit(Transform* t, const Rect& parentRect, int sortingOrder, bool raycastable, bool groupsAllow) {
        GameObject* go = t->gameObject();
        if (!go->activeInHierarchy()) return;
        // Shrunk to nothing on an axis: neither it nor anything under it covers a point.
        const Vector3 scale = t->localScale();
        if (scale.x == 0 || scale.y == 0) return;
        // Up to eight graphics per object fit on the stack, so the vector normally stays empty. A
        // tenth graphic (i = 9) is found at moreGraphics[1].
        constexpr std::size_t kInline = 8;
        Graphic* inlineGraphics[kInline];
        std::vector<Graphic*> moreGraphics;
        std::size_t graphics = 0;
        // Graphics are only gathered in this loop and tested after it, because a canvas or group
        // later in the component order must still apply to them.
        for (const auto& component : go->components()) {
            Component* c = component.get();
            switch (RoleOf(c)) {
                case Role::Canvas: {
                    auto* canvas = TagCast<Canvas>(c);
                    if (!canvas->enabled()) break;
                    // A nested canvas without overrideSorting keeps the inherited order, yet its
                    // own raycasters replace the inherited raycastable flag either way.
                    if (canvas->overrideSorting) sortingOrder = canvas->sortingOrder;
                    raycastable = RaycasterAllows(*canvas);
                    break;
                }
                case Role::Group: {
                    auto* group = TagCast<CanvasGroup>(c);
                    // ignoreParentGroups discards only what was inherited. With a blocking parent
                    // (false), ignoreParentGroups on and blocksRaycasts on, the result is (true ||
                    // false) && true, so hits are allowed again.
                    if (group->enabled()) groupsAllow = (group->ignoreParentGroups || groupsAllow) && group->blocksRaycasts;
                    break;
                }
                case Role::Graphic: {
                    auto* g = TagCast<Graphic>(c);
                    if (graphics < kInline) inlineGraphics[graphics] = g;
                    else moreGraphics.push_back(g);
                    ++graphics;
                    break;
                }
                default: break;
            }
        }
        auto* rt = TagCast<RectTransform>(t);
        // Without a RectTransform this stays default constructed and is what the children get as
        // their parent rect.
        Rect own;
        if (rt) {
            rt->RefreshWithin(parentRect);
            own = rt->RectWithin(parentRect);
        }
        const bool testable = raycastable && groupsAllow && rt;
        Vector3 local;
        bool localKnown = false;
        for (std::size_t i = 0; i < graphics; ++i) {
            Graphic* g = i < kInline ? inlineGraphics[i] : moreGraphics[i - kInline];
            // The number is taken before the filters below, so graphics that cannot be hit still
            // use one up and depth keeps matching draw order.
            const int order = depth++;
            if (!testable || !g->raycastTarget || !g->enabled() || !g->IsAlive()) continue;
            // The point is transformed at most once per object, and only when some graphic on it
            // passes the filters.
            if (!localKnown) {
                local = rt->InverseTransformPoint(point);
                localKnown = true;
            }
            if (local.x >= own.XMin() && local.x <= own.XMax() && local.y >= own.YMin() && local.y <= own.YMax())
                results.push_back({Ref<GameObject>(go), g, sortingOrder, order, screen});
        }
        // Children come after the object's own graphics and so get higher depths, which puts them
        // on top of their parent.
        for (Transform* child : t->children()) Visit(child, own, sortingOrder, raycastable, groupsAllow);
    }

    /// A walk's first transform: its ancestors are brought in step as a hit test of it would.
    void Start(Transform* t, int sortingOrder, bool groupsAllow) {
        Rect parentRect;
        for (Transform* above = t->parent(); above; above = above->parent())
            if (auto* rt = TagCast<RectTransform>(above)) rt->Refresh();
        if (auto* parentRt = TagCast<RectTransform>(t->parent())) parentRect = parentRt->rect();
        // raycastable starts as true; Visit replaces it when it reaches the enabled canvas on this
        // object.
        Visit(t, parentRect, sortingOrder, true, groupsAllow);
    }
};

/// Where the ray of the canvas's camera (its event camera, else the main one) through a
/// screen point meets the plane of a world-space canvas; false without a camera, for a
/// ray along the plane, or when the plane lies behind the camera.
bool WorldSpacePoint(const Canvas& canvas, const Vector2& screen, Vector3& point) {
    const Camera* camera = canvas.worldCamera ? canvas.worldCamera.Get() : Camera::main();
    if (!camera) return false;
    const Ray ray = camera->ScreenPointToRay(screen.ToVector3());
    const Transform* t = canvas.transform();
    const Vector3 normal = t->forward();
    const float along = Vector3::Dot(ray.direction, normal);
    // A ray almost parallel to the plane would make the division below blow up.
    if (std::fabs(along) < 1e-6f) return false;
    // Distance along the ray to the plane. With the camera at z = -10 looking along +z and the
    // canvas at z = 0 facing +z, along is 1 and the distance 10.
    const float distance = Vector3::Dot(t->position() - ray.origin, normal) / along;
    if (distance < 0) return false;
    point = ray.GetPoint(distance);
    return true;
}

// Touches (0 and up) and -1 count as the left button, -2 as the right, and anything lower as the
// middle one.
PointerEventData::InputButton ButtonOf(int pointerId) {
    if (pointerId >= -1) return PointerEventData::InputButton::Left;
    return pointerId == -2 ? PointerEventData::InputButton::Right : PointerEventData::InputButton::Middle;
}

// hit is overwritten in either case: on a miss it becomes an empty result and null is returned, so
// callers don't keep a stale raycast.
GameObject* TopHit(const Vector2& point, RaycastResult& hit) {
    std::vector<RaycastResult> results;
    EventSystem::RaycastAll(point, results);
    hit = results.empty() ? RaycastResult{} : results.front();
    return hit.gameObject.Get();
}

/// Moves a pointer's enter object to `target`: the objects of the old chain (the old
/// enter object and those above it) that are not above the new one are told they are
/// left, then those of the new chain not in the old one that they are entered.
void Hover(int pointerId, GameObject* target, PointerEventData& e) {
    auto& chains = State().hovered;
    // Copied because the stored chain is replaced below, before the handlers are told, and both
    // versions are needed to work out the difference.
    std::vector<Ref<GameObject>> old;
    if (auto it = chains.find(pointerId); it != chains.end()) old = it->second;
    e.pointerEnter = target;
    // Nothing changes when there was no chain and there is no target, or when the target already
    // heads the old chain.
    if (old.empty() ? !target : (target && old.front().Get() == target)) return;
    std::vector<Ref<GameObject>> chain;
    // Runs from the target up to the root, for example button, panel, canvas.
    for (Transform* t = target ? target->transform() : nullptr; t; t = t->parent()) chain.emplace_back(t->gameObject());
    const auto contains = [](const std::vector<Ref<GameObject>>& list, GameObject* go) {
        return std::any_of(list.begin(), list.end(), [go](const Ref<GameObject>& r) { return r.Get() == go; });
    };
    if (chain.empty()) chains.erase(pointerId);
    else chains[pointerId] = chain;
    // Going from button A to button B in the same panel, A is told it is left and B that it is
    // entered; the panel and canvas are in both chains and hear nothing. The references are read
    // again for each call because an earlier handler may have destroyed an object.
    for (const Ref<GameObject>& left : old)
        if (GameObject* go = left.Get(); go && !contains(chain, go))
            EventSystem::Execute<IPointerExitHandler>(go, e, &IPointerExitHandler::OnPointerExit);
    for (const Ref<GameObject>& entered : chain)
        if (GameObject* go = entered.Get(); go && !contains(old, go))
            EventSystem::Execute<IPointerEnterHandler>(go, e, &IPointerEnterHandler::OnPointerEnter);
}

// Updates delta and position even when there is no drag object. delta must be taken first, as it
// needs the previous position.
void Move(PointerEventData& e, Vector2 position, int threshold) {
    e.delta = position - e.position;
    e.position = position;
    GameObject* drag = e.pointerDrag.Get();
    if (!drag) return;
    if (!e.dragging) {
        // The distance is measured from the press, not from the last move, and reaching the
        // threshold is enough: pressed at (100, 100) and moved to (106, 108) is 10 pixels, which
        // starts a drag at a threshold of 10.
        const bool past = !e.useDragThreshold || Vector2::Distance(e.pressPosition, position) >= static_cast<float>(threshold);
        if (!past) return;
        EventSystem::Execute<IBeginDragHandler>(drag, e, &IBeginDragHandler::OnBeginDrag);
        // Set after the call, so OnBeginDrag still sees dragging as false.
        e.dragging = true;
    }
    // When press and drag object are the same the press is kept, and a release over it can still
    // click after a drag. Otherwise the press is cleared here; on later moves it is null, and the
    // inner test prevents a second OnPointerUp.
    if (GameObject* press = e.pointerPress.Get(); press != drag) {
        if (press) EventSystem::Execute<IPointerUpHandler>(press, e, &IPointerUpHandler::OnPointerUp);
        e.eligibleForClick = false;
        e.pointerPress = nullptr;
        e.rawPointerPress = nullptr;
    }
    // Read from e again, since the handlers above may have changed or cleared it; Execute ignores
    // null.
    EventSystem::Execute<IDragHandler>(e.pointerDrag.Get(), e, &IDragHandler::OnDrag);
}

// Builds new pointer data and goes through hover, selection, pointer down and potential drag in
// that order, so a handler for pointer down already finds the new selection in place.
void Press(int pointerId, Vector2 position) {
    PointerEventData e;
    e.pointerId = pointerId;
    e.button = ButtonOf(pointerId);
    e.position = e.pressPosition = position;
    e.eligibleForClick = true;
    e.clickCount = 1;
    e.clickTime = Time::unscaledTime();
    GameObject* hit = TopHit(position, e.pointerCurrentRaycast);
    e.pointerPressRaycast = e.pointerCurrentRaycast;
    Hover(pointerId, hit, e);
    if (EventSystem* system = EventSystem::current()) {
        GameObject* selectable = EventSystem::GetEventHandler<ISelectHandler>(hit);
        if (selectable != system->currentSelectedGameObject()) system->SetSelectedGameObject(selectable);
    }
    GameObject* pressed = nullptr;
    // Climbs from the hit until an object has an enabled handler that took the call; objects above
    // that one are not told.
    for (Transform* t = hit ? hit->transform() : nullptr; t && !pressed; t = t->parent())
        if (EventSystem::Execute<IPointerDownHandler>(t->gameObject(), e, &IPointerDownHandler::OnPointerDown))
            pressed = t->gameObject();
    // Makes an object with only a click handler the press object, so that Release can match it.
    if (!pressed) pressed = EventSystem::GetEventHandler<IPointerClickHandler>(hit);
    e.pointerPress = pressed;
    e.rawPointerPress = hit;
    e.pointerDrag = EventSystem::GetEventHandler<IDragHandler>(hit);
    if (e.pointerDrag)
        EventSystem::Execute<IInitializePotentialDragHandler>(e.pointerDrag.Get(), e,
                                                              &IInitializePotentialDragHandler::OnInitializePotentialDrag);
    // Stored after the handlers have run, so changes they made to e, such as turning
    // useDragThreshold off, carry over to later moves.
    State().pointers[pointerId] = e;
}

// Calls pointer up, click and end drag in that order. The press must still be the nearest click
// handler under the pointer: pressed on one button and released over another, neither is clicked.
void Release(PointerEventData& e, Vector2 position) {
    GameObject* hit = TopHit(position, e.pointerCurrentRaycast);
    Hover(e.pointerId, e.pointerId < 0 ? hit : nullptr, e);  // a finger leaves with its release
    GameObject* press = e.pointerPress.Get();
    if (press) EventSystem::Execute<IPointerUpHandler>(press, e, &IPointerUpHandler::OnPointerUp);
    GameObject* clickHandler = EventSystem::GetEventHandler<IPointerClickHandler>(hit);
    if (press && press == clickHandler && e.eligibleForClick)
        EventSystem::Execute<IPointerClickHandler>(press, e, &IPointerClickHandler::OnPointerClick);
    // dragging is cleared only after this, so the up and click handlers can still tell that a drag
    // was going on.
    if (e.dragging && e.pointerDrag)
        EventSystem::Execute<IEndDragHandler>(e.pointerDrag.Get(), e, &IEndDragHandler::OnEndDrag);
    e.dragging = false;
    e.pointerPress = e.pointerDrag = e.rawPointerPress = nullptr;
}

}  // namespace

EventSystem* EventSystem::current() {
    auto& systems = State().systems;
    return systems.empty() ? nullptr : systems.back();
}

void EventSystem::RaycastAll(const Vector2& screenPoint, std::vector<RaycastResult>& results) {
    results.clear();
    std::vector<Canvas*> roots;
    // Nested canvases are left out because Walk reaches them through their root; listing them
    // would give their graphics twice.
    for (Canvas* c : Canvas::Active())
        if (c->isRootCanvas()) roots.push_back(c);
    std::stable_sort(roots.begin(), roots.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    Walk walk{screenPoint.ToVector3(), screenPoint, results};
    for (Canvas* root : roots) {
        // Set anew for each root, because WorldSpacePoint may have replaced it for the one before.
        walk.point = screenPoint.ToVector3();
        if (root->renderMode == RenderMode::WorldSpace && !WorldSpacePoint(*root, screenPoint, walk.point)) continue;
        Transform* above = root->transform()->parent();
        // Groups above the root canvas lie outside the walk, so their combined answer is fetched
        // here as the starting value.
        walk.Start(root->transform(), root->sortingOrder, !above || CanvasGroup::AllowsRaycasts(above->gameObject()));
    }
    // Sorting order decides before depth: a hit with order 1 and depth 2 comes ahead of one with
    // order 0 and depth 9. This lets a nested canvas with its own order rise above graphics drawn
    // later.
    std::stable_sort(results.begin(), results.end(), [](const RaycastResult& a, const RaycastResult& b) {
        return a.sortingOrder != b.sortingOrder ? a.sortingOrder > b.sortingOrder : a.depth > b.depth;
    });
}

// Tests the current position afresh instead of using the stored hover chain. Every negative id
// means the mouse position; a finger id without a current touch gives false.
bool EventSystem::IsPointerOverGameObject(int pointerId) const {
    Vector2 position;
    if (pointerId < 0) {
        position = Vector2(Input::mousePosition());
    } else {
        bool found = false;
        for (int i = 0; i < Input::touchCount(); ++i)
            if (Input::GetTouch(i).fingerId == pointerId) {
                position = Input::GetTouch(i).position;
                found = true;
            }
        if (!found) return false;
    }
    std::vector<RaycastResult> results;
    RaycastAll(position, results);
    return !results.empty();
}

void EventSystem::OnEnable() {
    EventState& s = State();
    // Erasing first avoids a duplicate entry and moves a system that is enabled again to the end,
    // where it becomes current.
    std::erase(s.systems, this);
    s.systems.push_back(this);
    Input::EnsureInstalled();
    // One registration serves all event systems, since Process is static and looks up the current
    // one itself.
    if (!s.installed) {
        s.installed = true;
        Runtime::Instance().AddSystem(FramePhase::Input, &EventSystem::Process, -50);
    }
}


void EventSystem::Process() {
    EventSystem* system = current();
    if (!system) {
        // With no system to route them, presses are forgotten without an up or end-drag call.
        State().pointers.clear();
        return;
    }
    Canvas::RefreshAll();
    const int threshold = system->pixelDragThreshold;
    // Copy: handlers may inject more input, which waits for the next frame.
    const std::vector<PointerInput> events = Input::PointerEvents();
    for (const PointerInput& in : events) {
        auto& pointers = State().pointers;
        auto it = pointers.find(in.pointerId);
        switch (in.kind) {
            case PointerInput::Kind::Down:
                // A second Down for a pointer that is already pressed is ignored, which keeps its
                // running press or drag intact.
                if (it == pointers.end()) Press(in.pointerId, in.position);
                break;
            case PointerInput::Kind::Move:
                if (it != pointers.end()) {
                    // Hover goes first, so enter and exit calls come before the drag calls of the
                    // same move.
                    Hover(in.pointerId, TopHit(in.position, it->second.pointerCurrentRaycast), it->second);
                    Move(it->second, in.position, threshold);
                } else if (in.pointerId < 0) {  // a mouse moving unpressed still hovers
                    PointerEventData e;
                    e.pointerId = in.pointerId;
                    e.position = in.position;
                    Hover(in.pointerId, TopHit(in.position, e.pointerCurrentRaycast), e);
                }
                break;
            case PointerInput::Kind::Up:
                if (it != pointers.end()) {
                    // Copied and erased before any handler runs, so the pointer already counts as
                    // released and e doesn't depend on the map entry.
                    PointerEventData e = it->second;
                    pointers.erase(it);
                    // A release somewhere new is first played as a move, so the drag object gets
                    // the final position, and a jump past the threshold still begins a drag. At an
                    // unchanged position no extra OnDrag is sent.
                    if (e.position != in.position) Move(e, in.position, threshold);
                    Release(e, in.position);
                }
                break;
        }
        // A handler may have disabled the last event system; the rest of this frame's events are
        // then dropped.
        if (!current()) break;
    }
    if (EventSystem* now = current(); now && now->sendNavigationEvents) now->Navigate();
}

// Tells the old object before selected_ changes and the new one after it, so in OnDeselect the old
// object is still the current selection and in OnSelect the new one is. A nested call is dropped,
// not queued.
void EventSystem::SetSelectedGameObject(GameObject* selected) {
    if (selecting_) return;  // a handler selecting again while told of a change
    if (selected == selected_.Get()) return;
    selecting_ = true;
    BaseEventData e;
    if (GameObject* old = selected_.Get()) Execute<IDeselectHandler>(old, e, &IDeselectHandler::OnDeselect);
    selected_ = selected;
    if (selected) Execute<ISelectHandler>(selected, e, &ISelectHandler::OnSelect);
    selecting_ = false;
}

void EventSystem::Navigate() {
    static constexpr struct {
        KeyCode key;
        MoveDirection direction;
        Vector2 vector;
    } kMoves[] = {{KeyCode::LeftArrow, MoveDirection::Left, {-1, 0}},
                  {KeyCode::RightArrow, MoveDirection::Right, {1, 0}},
                  {KeyCode::UpArrow, MoveDirection::Up, {0, 1}},
                  {KeyCode::DownArrow, MoveDirection::Down, {0, -1}}};
    for (const auto& move : kMoves) {
        if (!Input::GetKeyDown(move.key)) continue;
        // Read for each key, as the previous key may have moved the selection. With nothing
        // selected and Left and Up pressed in one frame, Left selects the first object and Up then
        // sends it a move.
        GameObject* target = selected_.Get();
        if (!target || !target->activeInHierarchy()) {
            if (firstSelectedGameObject) SetSelectedGameObject(firstSelectedGameObject.Get());
            continue;
        }
        AxisEventData e;
        e.moveDir = move.direction;
        e.moveVector = move.vector;
        Execute<IMoveHandler>(target, e, &IMoveHandler::OnMove);
    }
    // Comes after the arrows, so Return in the same frame submits the object they ended on.
    if (Input::GetKeyDown(KeyCode::Return))
        if (GameObject* target = selected_.Get(); target && target->activeInHierarchy()) {
            BaseEventData e;
            Execute<ISubmitHandler>(target, e, &ISubmitHandler::OnSubmit);
        }
}

}  // namespace Engine
