/*
 * Snaps scroll views to their items and drives the parts that depend on the scroll: page dots,
 * scrollbars, tap filtering and items that fade, scale or turn. A drag or a jump from code picks a
 * target index in ScrollRectHelper, and its Update glides the view there a little each frame. Snap
 * points follow the number of active children and are rebuilt when they are next asked for, which
 * raises the count event the dots listen to. The dots subscribe in Awake and ask for the count in
 * Start. The item helpers find their scroll view once, on enable, then recompute their look in
 * Update.
 */
#include "ui/helpers/ScrollHelpers.h"

#include <cmath>

#include "engine/core/Debug.h"
#include "engine/scene/GameObject.h"
#include "engine/data/Instantiate.h"
#include "engine/runtime/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/input/Input.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Label.h"
#include "ui/windows/Canvases.h"

namespace GameCore::UI {

using Engine::Vector2;
using Engine::Vector3;

// ---- ScrollRectHelper: lookups ----

Engine::ScrollRect* ScrollRectHelper::scrollRect() {
    // The flag is set before the search, so it runs once even when it finds nothing; a scroll view
    // added to the object afterwards is not picked up here.
    if (!scrollRectLooked) {
        scrollRectLooked = true;
        _scrollRect = GetComponent<Engine::ScrollRect>();
        if (auto* view = _scrollRect.Get()) {
            // Hands this helper to the scrollbar's own helper, so drags on the bar reach the same
            // handlers as drags on the view. Bars of a disabled direction are not linked.
            auto link = [this](Engine::Scrollbar* bar) {
                if (!bar) return;
                if (auto* helper = bar->GetComponent<ScrollbarHelper>()) helper->Init(this);
            };
            if (view->vertical) link(view->verticalScrollbar.Get());
            if (view->horizontal) link(view->horizontalScrollbar.Get());
        }
    }
    return _scrollRect.Get();
}

Engine::Canvas* ScrollRectHelper::canvas() {
    // Kept once found; until then each call searches the parents again.
    if (!_canvas)
        if (auto* root = GetComponentInParent<RootCanvas>()) _canvas = root->Canvas();
    return _canvas.Get();
}

Engine::RectTransform* ScrollRectHelper::rectTrans() {
    // Stays null when the object's transform is not a RectTransform, and the cast is then tried
    // again on the next call.
    if (!_rectTrans) _rectTrans = dynamic_cast<Engine::RectTransform*>(transform());
    return _rectTrans.Get();
}

// With both directions enabled the vertical one wins, here and in the position accessors. Without
// a scroll view the answer is false.
bool ScrollRectHelper::Vertical() {
    auto* view = scrollRect();
    return view && view->vertical;
}

// Returns 0 without a scroll view, which a caller cannot tell from a real position of 0.
float ScrollRectHelper::normalizedPosition() {
    auto* view = scrollRect();
    if (!view) return 0;
    return view->vertical ? view->verticalNormalizedPosition() : view->horizontalNormalizedPosition();
}

void ScrollRectHelper::SetNormalizedPosition(float value) {
    auto* view = scrollRect();
    if (!view) return;
    if (view->vertical) view->SetVerticalNormalizedPosition(value);
    else view->SetHorizontalNormalizedPosition(value);
}

// The length of the velocity over both axes, so it has no sign; TargetByVelocity reads the single
// axis to learn the direction.
float ScrollRectHelper::velocity() {
    auto* view = scrollRect();
    return view ? view->velocity().Magnitude() : 0;
}

int ScrollRectHelper::activeChildCount() const {
    // A const method cannot call scrollRect(), which fills the cache, so it looks the component up
    // itself while the cache is empty.
    auto* view = _scrollRect.Get() ? _scrollRect.Get() : GetComponent<Engine::ScrollRect>();
    if (!view || !view->content) return 0;
    int count = 0;
    for (Engine::Transform* child : view->content->children())
        if (child->gameObject()->activeSelf()) ++count;
    return count;
}

// Returns a reference to the cached list, whose contents are replaced at the next rebuild. Only
// the number of active children is compared: swapping one active item for another keeps the points
// and raises no event. The count starts at -1, so the first call rebuilds even for an empty view.
const std::vector<float>& ScrollRectHelper::snappPositions() {
    scrollRect();
    int n = activeChildCount();
    if (n != lastChildCount) {
        // Stored before the event below: a listener that asks for ItemsCount() then finds the
        // count up to date and does not start a second rebuild.
        lastChildCount = n;
        bool vertical = Vertical();
        _sp.assign(static_cast<size_t>(n), 0.0f);
        for (int i = 0; i < n; ++i) {
            // Five items in a horizontal view give 0, 0.25, 0.5, 0.75 and 1; a vertical view gives
            // the same values from 1 down to 0. A single item would divide by zero, so it takes t
            // = 0.
            float t = n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 0.0f;
            _sp[static_cast<size_t>(i)] = vertical ? 1 - t : t;
        }
        ItemsCountChanged.Invoke(n);
        Engine::Canvas::ForceUpdateCanvases();
    }
    return _sp;
}

int ScrollRectHelper::NearestIndex(float position) {
    const auto& points = snappPositions();
    int best = -1;
    float bestDistance = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        float d = std::fabs(points[i] - position);
        // The strict comparison keeps the lower index on a tie: at 0.125 between the points 0 and
        // 0.25 the result is index 0.
        if (best < 0 || d < bestDistance) {
            best = static_cast<int>(i);
            bestDistance = d;
        }
    }
    return best;
}

// Starts from the nearest point and shifts it by one when the speed on the scroll axis is over 1
// and the position lies off the point on the matching side. In a horizontal view with points 0,
// 0.25, 0.5, 0.75 and 1, position 0.45 is nearest to index 2; a velocity of 5 makes it index 1.
int ScrollRectHelper::TargetByVelocity(float position) {
    int index = NearestIndex(position);
    if (index < 0) return -1;
    const auto& points = snappPositions();
    auto* view = scrollRect();
    float v = 0;
    if (view) v = view->vertical ? view->velocity().y : view->velocity().x;
    float point = points[static_cast<size_t>(index)];
    if (v > 1 && position < point) --index;
    else if (position > point && v < -1) ++index;
    // A shift past the first or last item is pulled back, so the result is a valid index whenever
    // there are points.
    return Engine::Mathf::Clamp(index, 0, static_cast<int>(points.size()) - 1);
}

// ---- drags ----

void ScrollRectHelper::OnBeginDrag(Engine::PointerEventData&) {
    // A jump that is to disable the helper on arrival is still gliding; a drag must not cancel it,
    // or the disabling would not happen.
    if (disableAfterEnd) return;
    isDrag = false;
    // The user takes over: the running glide and a snap still waiting for the speed to fall are
    // both dropped.
    canSnapp = false;
    checkVelocity = false;
    BeginDragValueEvent.Invoke(normalizedPosition());
}

void ScrollRectHelper::OnDrag(Engine::PointerEventData&) {
    // Set here and not in OnBeginDrag, so the flag means that the pointer has really moved the
    // view.
    isDrag = true;
    if (!snappToItemPos) return;
    int index = NearestIndex(normalizedPosition());
    if (index < 0) return;
    snappTargetIndex = index;
    // OnDrag comes many times over one item; the events go out only when the nearest index differs
    // from the last one reported.
    if (index != lastSnappTargetIndex) {
        lastSnappTargetIndex = index;
        ChangeIndexEvent.Invoke(index);
        ItemIndexRefreshed.Invoke(index);
    }
}

void ScrollRectHelper::OnEndDrag(Engine::PointerEventData&) {
    if (snappToItemPos) {
        // With a speed limit set, the drag is not reported as ended yet: Update waits for the view
        // to slow down and then calls Snap, which raises the end events.
        if (minVelocityToSnap > 0) checkVelocity = true;
        else Snap();
        return;
    }
    isDrag = false;
    EndDragValueEvent.Invoke(normalizedPosition());
}

// Chooses the item and arms the glide; Update does the moving. The value event therefore carries
// the position before the glide, not the item's own position.
void ScrollRectHelper::Snap() {
    int index = TargetByVelocity(normalizedPosition());
    if (index < 0) {
        // Nothing to snap to: the drag simply ends.
        isDrag = false;
        EndDragValueEvent.Invoke(normalizedPosition());
        return;
    }
    snappTargetIndex = index;
    snappTarget = snappPositions()[static_cast<size_t>(index)];
    // Armed before the events, so a listener that calls SetPosition replaces this target and is
    // not overwritten afterwards.
    canSnapp = true;
    EndDragIndexEvent.Invoke(index);
    ItemIndexRefreshed.Invoke(index);
    isDrag = false;
    EndDragValueEvent.Invoke(normalizedPosition());
}

// Ends a drag with a value supplied by the caller. It starts no snap and leaves the target index
// alone.
void ScrollRectHelper::OnEndDragEvent(float value) {
    isDrag = false;
    EndDragValueEvent.Invoke(value);
}

void ScrollRectHelper::Update() {
    // The wait after a release is over once the speed is at or below the limit. Snap only sets the
    // target, so the glide begins in the next frame.
    if (checkVelocity && velocity() <= minVelocityToSnap) {
        checkVelocity = false;
        Snap();
        return;
    }
    if (!canSnapp) return;
    float current = normalizedPosition();
    // Each frame covers a share of the remaining way, so the glide starts fast and eases out. At
    // speed 5 and a smoothed frame of 0.02 s the share is 0.1: from 0.5 away, 0.45 is left after
    // one frame, and about 59 frames bring it under 0.001. The clamp keeps a long frame from
    // overshooting.
    float t = Engine::Mathf::Clamp01(Engine::Time::smoothDeltaTime() * snappSpeed);
    SetNormalizedPosition(Engine::Mathf::Lerp(current, snappTarget, t));
    // Approaching by shares does not reach the target exactly, so anything closer than 0.001
    // counts as arrival.
    if (std::fabs(normalizedPosition() - snappTarget) < 0.001f) {
        canSnapp = false;
        // Carries out the disabling that SetPosition put off until the end of the glide.
        if (disableAfterEnd) {
            disableAfterEnd = false;
            SetEnabledHelper(false);
        }
    }
}

// ---- jumps from code ----

void ScrollRectHelper::StopMovement() {
    // Clears the scroll view's own inertia as well as the helper's glide and pending snap; any one
    // of them left over would move the view again.
    if (auto* view = scrollRect()) view->SetVelocity(zeroVelocity);
    canSnapp = false;
    checkVelocity = false;
}

void ScrollRectHelper::SetPosition(int index, bool now, bool disableAtEnd) {
    // Update does the gliding, so the helper has to be enabled before a jump. With no items it is
    // switched off again and the old target index stays.
    SetEnabledHelper(true);
    const auto& points = snappPositions();
    if (points.empty()) {
        SetEnabledHelper(false);
        return;
    }
    // A new jump cancels the disabling requested by an earlier one; it is set again below if this
    // jump asks for it.
    disableAfterEnd = false;
    // The previous target is kept for GetLastTargetIndex().
    lastSnappTargetIndex = snappTargetIndex;
    index = Engine::Mathf::Clamp(index, 0, static_cast<int>(points.size()) - 1);
    snappTargetIndex = index;
    // Listeners such as the dots hear of the new index before the view moves.
    ItemIndexRefreshed.Invoke(index);
    float point = points[static_cast<size_t>(index)];
    if (!now) {
        snappTarget = point;
        canSnapp = true;
        disableAfterEnd = disableAtEnd;
        return;
    }
    // Inertia or an old glide would pull the view off the point set next, so both are stopped
    // first.
    StopMovement();
    SetNormalizedPosition(point);
    if (disableAtEnd) SetEnabledHelper(false);
}

void ScrollRectHelper::SetPositionWithEndEvent(int index, bool now, bool disableAtEnd) {
    SetPosition(index, now, disableAtEnd);
    // Passes the stored index and not the argument, so listeners receive the clamped one: asking
    // for 9 among 5 items reports 4.
    EndDragIndexEvent.Invoke(snappTargetIndex);
}

int ScrollRectHelper::SetNextPosition(int jumpPositions) {
    int last = ItemsCount() - 1;
    // Counts from the target and not from where the view is now, so quick repeated calls add up
    // during a glide. With 5 items, target 3 and a jump of 2 the index is 4; without items it is
    // 0, and SetPosition then disables the helper.
    int index = Engine::Mathf::Clamp(snappTargetIndex + jumpPositions, 0, last < 0 ? 0 : last);
    SetPosition(index, false, false);
    return snappTargetIndex;
}

// A negative jump uses the same clamping, so going back from the first item stays at index 0.
int ScrollRectHelper::SetPreviousPosition(int jumpPositions) { return SetNextPosition(-jumpPositions); }

// Moves to a free position between items: the target index is left as it was and no index event is
// raised. The value is used as given, without clamping.
void ScrollRectHelper::SetPositionValue(float value, bool now) {
    if (snappPositions().empty()) {
        SetEnabledHelper(false);
        return;
    }
    disableAfterEnd = false;
    SetEnabled(true);
    if (now) {
        StopMovement();
        SetNormalizedPosition(value);
        return;
    }
    snappTarget = value;
    canSnapp = true;
}

// Switches the helper and its scroll view together, along with pointer hits on the viewport, so a
// disabled view does not keep catching touches. The viewport's label is tried first, then its
// image; a viewport with neither is left alone.
void ScrollRectHelper::SetEnabledHelper(bool value) {
    SetEnabled(value);
    auto* view = scrollRect();
    if (!view) return;
    view->SetEnabled(value);
    if (Engine::RectTransform* port = view->viewport.Get()) {
        if (auto* text = port->gameObject()->GetComponent<Engine::Label>()) text->raycastTarget = value;
        else if (auto* image = port->gameObject()->GetComponent<Engine::Image>()) image->raycastTarget = value;
    }
}

void ScrollRectHelper::SetMovementActive(bool active) {
    // Stopped before disabling, because Update would otherwise resume the old glide once the
    // helper is enabled again.
    if (!active) StopMovement();
    SetEnabledHelper(active);
}

// ---- ScrollbarHelper ----

Engine::Scrollbar* ScrollbarHelper::scrollbar() {
    if (!_scrollbar) _scrollbar = GetComponent<Engine::Scrollbar>();
    return _scrollbar.Get();
}

void ScrollbarHelper::OnBeginDrag(Engine::PointerEventData& e) {
    // The link comes from the scene or from ScrollRectHelper::scrollRect(); until one is set,
    // drags on the bar do nothing here.
    if (auto* helper = srh.Get()) helper->OnBeginDrag(e);
}
void ScrollbarHelper::OnDrag(Engine::PointerEventData& e) {
    if (auto* helper = srh.Get()) helper->OnDrag(e);
}
void ScrollbarHelper::OnEndDrag(Engine::PointerEventData& e) {
    if (auto* helper = srh.Get()) helper->OnEndDrag(e);
}

// ---- page dots ----

void ScrollDotScript::Init(int id) {
    ID = id;
    // A repeated call changes only the ID. Adding the listener again would raise DotClicked more
    // than once per click.
    if (btn) return;
    btn = GetComponentInChildren<Engine::Button>(true);
    if (auto* button = btn.Get()) button->onClick.AddListener(Engine::Delegate<void()>(this, &ScrollDotScript::Clicked));
}

void ScrollDotScript::Clicked() { DotClicked.Invoke(ID); }

void ScrollDotScript::SetSelectedState(bool selected) {
    // The selected dot's button is disabled, since its item is already the target.
    if (auto* button = btn.Get()) button->SetEnabled(!selected);
    if (auto* content = selectedContent.Get()) content->SetActive(selected);
}

void ScrollDotScript::SetVisibleState(bool visible) { gameObject()->SetActive(visible); }

void ScrollDotScript::OnDestroy() {
    // The delegate is built from the same object and method as in Init, which is how the listener
    // is matched.
    if (auto* button = btn.Get()) button->onClick.RemoveListener(Engine::Delegate<void()>(this, &ScrollDotScript::Clicked));
}

void ScrollDotHelper::Awake() {
    // The origin serves only as the template for the copies and is not shown itself.
    if (auto* origin = dotOrigin.Get()) origin->gameObject()->SetActive(false);
    if (!scrollHelper) scrollHelper = GetComponentInChildren<ScrollRectHelper>(true);
    auto* helper = scrollHelper.Get();
    if (!helper) return;
    dots.clear();
    // Subscribed in Awake so that a count raised later is not missed; Start covers a count raised
    // earlier.
    helper->ItemsCountChanged.Add(this, &ScrollDotHelper::ItemsCountChanged);
    helper->ItemIndexRefreshed.Add(this, &ScrollDotHelper::ItemIndexRefreshed);
}

void ScrollDotHelper::Start() {
    // ItemsCount() may raise the event itself when the points are rebuilt, so the handler can run
    // twice here. The second run adds no dots.
    if (auto* helper = scrollHelper.Get()) ItemsCountChanged(helper->ItemsCount());
}

void ScrollDotHelper::ItemsCountChanged(int count) {
    auto* origin = dotOrigin.Get();
    Engine::Transform* parent = dotsParent ? dotsParent.Get() : transform();
    // Adds only the dots that are missing, so existing ones are reused. Going from 3 items to 5
    // creates dots with IDs 3 and 4: the ID is the list size before the dot is added and so equals
    // its place in the list.
    while (origin && static_cast<int>(dots.size()) < count) {
        auto* dot = Engine::Instantiate(origin, parent);
        // Without this exit a failed copy would leave the size unchanged and the loop would not
        // end.
        if (!dot) break;
        dot->Init(static_cast<int>(dots.size()));
        dot->DotClicked.Add(this, &ScrollDotHelper::DotClicked);
        dots.emplace_back(dot);
    }
    // Copies are made from an origin switched off in Awake, so they are shown explicitly.
    for (int i = 0; i < count && i < static_cast<int>(dots.size()); ++i)
        if (auto* dot = dots[static_cast<size_t>(i)].Get()) dot->SetVisibleState(true);
}

void ScrollDotHelper::ItemIndexRefreshed(int index) {
    for (auto& ref : dots)
        if (auto* dot = ref.Get()) dot->SetSelectedState(dot->ID == index);
}

void ScrollDotHelper::DotClicked(int index) {
    // Acts like the end of a drag: the view glides to the item and EndDragIndexEvent is raised
    // too.
    if (auto* helper = scrollHelper.Get()) helper->SetPositionWithEndEvent(index, false, false);
}

void ScrollDotHelper::OnDestroy() {
    // The helper and the dots may be gone already at teardown, so each reference is checked before
    // unsubscribing.
    if (auto* helper = scrollHelper.Get()) {
        helper->ItemsCountChanged.Remove(this, &ScrollDotHelper::ItemsCountChanged);
        helper->ItemIndexRefreshed.Remove(this, &ScrollDotHelper::ItemIndexRefreshed);
    }
    for (auto& ref : dots)
        if (auto* dot = ref.Get()) dot->DotClicked.Remove(this, &ScrollDotHelper::DotClicked);
}

// ---- taps told from drags ----

void ScrollClickHelper::Awake() {
    button = GetComponent<Engine::Button>();
    // A button is added when the object has none, because the click arrives through it.
    if (!button) button = gameObject()->AddComponent<Engine::Button>();
    button->onClick.AddListener(Engine::Delegate<void()>(this, &ScrollClickHelper::Clicked));
}

void ScrollClickHelper::OnDestroy() {
    if (auto* b = button.Get()) b->onClick.RemoveListener(Engine::Delegate<void()>(this, &ScrollClickHelper::Clicked));
}

void ScrollClickHelper::Clicked() {
    // Update clears the flag once the pointer has moved too far, which turns the end of a drag
    // into no click.
    if (canClick_) clickEvent.Invoke();
}

void ScrollClickHelper::Update() {
    using Engine::Input;
    if (Input::GetMouseButtonDown(0)) {
        touchDown = true;
        startTouchPos = Input::mousePosition();
    }
    if (Input::GetMouseButtonUp(0)) {
        touchDown = false;
        // The block lasts until the release, when clicks are allowed again for the next touch. A
        // click has to reach Clicked before this line runs in the release frame for the block to
        // count.
        canClick_ = true;
    } else if (Input::GetMouseButton(0) && touchDown) {
        mousePos = Input::mousePosition();
        // From a press at (100, 100), a move to (130, 140) is exactly 50 and still a click; one
        // pixel more blocks it. Tracking then stops, so moving back does not allow the click
        // again.
        if (Vector3::Distance(mousePos, startTouchPos) > MaxMoveForClick) {
            canClick_ = false;
            touchDown = false;
        }
    }
}

// ---- item helpers ----

namespace {

/// The scroll view given, else the nearest among the parents; null when none.
Engine::ScrollRect* FindScrollView(Engine::MonoBehaviour* helper, Engine::Ref<Engine::ScrollRect>& given) {
    // The reference is filled in for the caller, so the search result is kept in the component's
    // own field.
    if (!given) given = helper->GetComponentInParent<Engine::ScrollRect>(true);
    return given.Get();
}

// Depth is left out: an item in front of or behind the scroll view by z alone has distance 0.
float PlaneDistance(const Vector3& a, const Vector3& b) { return Vector2::Distance(Vector2(a.x, a.y), Vector2(b.x, b.y)); }

}  // namespace

void ScrollFadeItemHelper::OnEnable() {
    // Enabling happens repeatedly, but the references are needed only once.
    if (isInited) return;
    trans = transform();
    canvasGroup = GetComponent<Engine::CanvasGroup>();
    if (!canvasGroup) {
        canvasGroup = gameObject()->AddComponent<Engine::CanvasGroup>();
        // Only a group added here stops blocking raycasts; one already on the object keeps its own
        // setting.
        canvasGroup->blocksRaycasts = false;
    }
    auto* view = FindScrollView(this, scrollRect);
    if (!view) {
        // With no scroll view there is nothing to measure from, so the component removes itself.
        // isInited stays false, which keeps Update idle meanwhile.
        Destroy(this);
        return;
    }
    scrollParent = view->transform();
    isInited = true;
}

void ScrollFadeItemHelper::Update() {
    if (!isInited || !scrollParent || !canvasGroup) return;
    if (distanceToEndValue <= 0) return;  // a zero distance has no fade to follow
    float d = PlaneDistance(trans->position(), scrollParent->position());
    // At the scroll view's position the alpha is endValue, and at distanceToEndValue it is
    // startValue. From 0 to 1 over a distance of 4, an item 1 unit away gets 0.75.
    canvasGroup->alpha = Engine::Mathf::Lerp(startValue, endValue, 1 - d / distanceToEndValue);
}

void ScrollScaleItemHelper::OnEnable() {
    if (isInited) return;
    trans = transform();
    // The rect and the layout element are optional; they are used only when useRectValue is set.
    rectTrans = dynamic_cast<Engine::RectTransform*>(transform());
    layoutEle = GetComponent<Engine::LayoutElement>();
    auto* view = FindScrollView(this, scrollRect);
    if (!view) {
        Destroy(this);
        return;
    }
    scrollParent = view->transform();
    isInited = true;
}

void ScrollScaleItemHelper::Update() {
    if (!isInited || !scrollParent) return;
    if (distanceToEndValue <= 0) return;
    float d = PlaneDistance(trans->position(), scrollParent->position());
    // The same falloff as the fade, applied to each component: from 1 to 2, halfway out, gives
    // 1.5.
    targetValue = Vector3::Lerp(startValue, endValue, 1 - d / distanceToEndValue);
    // The value is either a scale or a size in rect units, so the start and end values must suit
    // the chosen mode.
    if (!useRectValue) {
        trans->SetLocalScale(targetValue);
        return;
    }
    if (auto* rect = rectTrans.Get()) rect->SetSizeDelta(Vector2(targetValue.x, targetValue.y));
    if (auto* layout = layoutEle.Get()) {
        // Minimum and preferred size are set alike, so that a parent layout asks for the same size
        // as the rect was given.
        layout->minWidth = layout->preferredWidth = targetValue.x;
        layout->minHeight = layout->preferredHeight = targetValue.y;
    }
}

void ScrollRotationItemHelper::OnEnable() {
    if (isInited) return;
    trans = transform();
    // Update measures between the two marks and does not use the view; the search only confirms
    // that the item sits in one.
    if (!FindScrollView(this, scrollRect)) {
        Destroy(this);
        return;
    }
    isInited = true;
}

void ScrollRotationItemHelper::Update() {
    if (!isInited || !starPosition || !endPosition) return;
    float span = PlaneDistance(starPosition->position(), endPosition->position());
    if (span <= 0) return;  // the marks coincide: no way to tell where the item is
    // The share of the way from the first mark to the second: 4 units along a span of 10 gives
    // 0.4, which turns 0 to 90 degrees into 36. Past the second mark the clamp holds the end
    // angle.
    float t = Engine::Mathf::Clamp01(PlaneDistance(starPosition->position(), trans->position()) / span);
    // The angles are blended as plain numbers, not along the shortest turn: from 350 to 10 the
    // middle is 180.
    trans->SetLocalEulerAngles(Vector3::Lerp(startValue, endValue, t));
}

void RegisterScrollHelperTypes() {
    using Engine::TypeRegistry;
    // The casts choose one overload each: SetPosition with an index alone, which glides, and the
    // step methods without arguments, which move by one.
    TypeRegistry::Class<ScrollRectHelper>("GameCore.UI.ScrollRectHelper")
        .Base<Engine::MonoBehaviour>()
        .Field<&ScrollRectHelper::snappToItemPos>("snappToItemPos")
        .Field<&ScrollRectHelper::snappSpeed>("snappSpeed")
        .Field<&ScrollRectHelper::minVelocityToSnap>("minVelocityToSnap")
        .Method<static_cast<void (ScrollRectHelper::*)(int)>(&ScrollRectHelper::SetPosition)>("SetPosition")
        .Method<static_cast<int (ScrollRectHelper::*)()>(&ScrollRectHelper::SetNextPosition)>("SetNextPosition")
        .Method<static_cast<int (ScrollRectHelper::*)()>(&ScrollRectHelper::SetPreviousPosition)>("SetPreviousPosition")
        .Method<&ScrollRectHelper::SetMovementActive>("SetMovementActive")
        .Method<&ScrollRectHelper::OnEndDragEvent>("OnEndDragEvent");
    TypeRegistry::Class<ScrollbarHelper>("GameCore.UI.ScrollbarHelper")
        .Base<Engine::MonoBehaviour>()
        .Field<&ScrollbarHelper::srh>("srh");
    TypeRegistry::Class<ScrollDotScript>("GameCore.UI.ScrollDotScript")
        .Base<Engine::MonoBehaviour>()
        .Field<&ScrollDotScript::selectedContent>("selectedContent")
        .Field<&ScrollDotScript::ID>("ID");
    TypeRegistry::Class<ScrollDotHelper>("GameCore.UI.ScrollDotHelper")
        .Base<Engine::MonoBehaviour>()
        .Field<&ScrollDotHelper::dotsParent>("dotsParent")
        .Field<&ScrollDotHelper::dotOrigin>("dotOrigin")
        .Field<&ScrollDotHelper::scrollHelper>("scrollHelper");
    TypeRegistry::Class<ScrollClickHelper>("GameCore.UI.ScrollClickHelper")
        .Base<Engine::MonoBehaviour>()
        .Field<&ScrollClickHelper::clickEvent>("clickEvent");
    // The cached references and isInited are not registered, since OnEnable fills them.
    TypeRegistry::Class<ScrollFadeItemHelper>("GameCore.UI.ScrollFadeItemHelper")
        .Base<Engine::MonoBehaviour>()
        .Field<&ScrollFadeItemHelper::scrollRect>("scrollRect")
        .Field<&ScrollFadeItemHelper::startValue>("startValue")
        .Field<&ScrollFadeItemHelper::endValue>("endValue")
        .Field<&ScrollFadeItemHelper::distanceToEndValue>("distanceToEndValue");
    TypeRegistry::Class<ScrollScaleItemHelper>("GameCore.UI.ScrollScaleItemHelper")
        .Base<Engine::MonoBehaviour>()
        .Field<&ScrollScaleItemHelper::scrollRect>("scrollRect")
        .Field<&ScrollScaleItemHelper::startValue>("startValue")
        .Field<&ScrollScaleItemHelper::endValue>("endValue")
        .Field<&ScrollScaleItemHelper::distanceToEndValue>("distanceToEndValue")
        .Field<&ScrollScaleItemHelper::useRectValue>("useRectValue");
    // The scroll view is not registered here, so unless code sets it, it comes from the search
    // through the parents.
    TypeRegistry::Class<ScrollRotationItemHelper>("GameCore.UI.ScrollRotationItemHelper")
        .Base<Engine::MonoBehaviour>()
        .Field<&ScrollRotationItemHelper::starPosition>("starPosition")
        .Field<&ScrollRotationItemHelper::endPosition>("endPosition")
        .Field<&ScrollRotationItemHelper::startValue>("startValue")
        .Field<&ScrollRotationItemHelper::endValue>("endValue");
}

}  // namespace GameCore::UI
