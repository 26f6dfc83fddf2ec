#pragma once
// Add-ons for scroll views.
//
// ScrollRectHelper (on the scroll view's object) snaps the view to its items,
// one snap point per active child of the content: point i = i / (n - 1) in a
// horizontal view, 1 - i / (n - 1) in a vertical one (a single point is 0 or
// 1). After a drag it waits until the scroll speed falls to
// minVelocityToSnap (0 or less: at once), picks the nearest point, one further
// in the direction of a fling, and glides there on the smoothed frame time.
// It reports drags and index changes through its events.
//
// ScrollbarHelper passes a scrollbar's drags to its helper; ScrollDotHelper and
// ScrollDotScript show page dots that follow and steer the helper;
// ScrollClickHelper lets a button's click through only when the pointer moved
// at most 50 pixels since it went down; the item helpers fade, scale or turn
// an item with its distance from the scroll view. Main thread only.

#include <vector>

#include "engine/data/DesignerEvent.h"
#include "engine/core/Event.h"
#include "engine/runtime/MonoBehaviour.h"
#include "engine/math/Math.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"

namespace GameCore::UI {

class ScrollRectHelper : public Engine::MonoBehaviour,
                         public Engine::IBeginDragHandler,
                         public Engine::IDragHandler,
                         public Engine::IEndDragHandler {
public:
    using DragValueEventHandler = Engine::Event<float>;
    using ChangeIndexEventHandler = Engine::Event<int>;

    /// The normalized position at the start and at the end of a drag.
    DragValueEventHandler BeginDragValueEvent, EndDragValueEvent;
    /// The nearest item changed during a drag.
    ChangeIndexEventHandler ChangeIndexEvent;
    /// The item a snap goes to.
    ChangeIndexEventHandler EndDragIndexEvent;
    /// The number of active items changed.
    ChangeIndexEventHandler ItemsCountChanged;
    /// The current item changed (drag, snap or a jump from code).
    ChangeIndexEventHandler ItemIndexRefreshed;

    bool snappToItemPos = false;
    float snappSpeed = 5;           ///< glide speed, per second of smoothed frame time
    float minVelocityToSnap = 100;  ///< canvas units per second; 0 or less: snap at once
    bool isDrag = false;
    bool canSnapp = false;
    float snappTarget = 0;
    int snappTargetIndex = 0;
    int lastSnappTargetIndex = 0;
    bool checkVelocity = false;
    bool disableAfterEnd = false;
    Engine::Vector2 zeroVelocity;

    // ---- the drag handlers (the event system calls them; the scrollbar helper too) ----
    void OnBeginDrag(Engine::PointerEventData& e) override;
    void OnDrag(Engine::PointerEventData& e) override;
    void OnEndDrag(Engine::PointerEventData& e) override;

    void SetPosition(int index) { SetPosition(index, false, false); }
    void SetPosition(int index, bool now, bool disableAtEnd);
    void SetPositionWithEndEvent(int index, bool now, bool disableAtEnd);
    int SetNextPosition() { return SetNextPosition(1); }
    int SetNextPosition(int jumpPositions);
    int SetPreviousPosition() { return SetPreviousPosition(1); }
    int SetPreviousPosition(int jumpPositions);
    void SetPositionValue(float value, bool now);
    void SetMovementActive(bool active);
    void OnEndDragEvent(float value);

    int ItemsCount() { return static_cast<int>(snappPositions().size()); }
    /// The snap points, rebuilt when the number of active items changed.
    const std::vector<float>& snappPositions();
    int activeChildCount() const;
    bool enabledHelper() const { return enabled(); }
    void SetEnabledHelper(bool value);
    float normalizedPosition();
    void SetNormalizedPosition(float value);
    float velocity();
    int GetCurrentTargetIndex() const { return snappTargetIndex; }
    int GetLastTargetIndex() const { return lastSnappTargetIndex; }
    Engine::Canvas* canvas();
    Engine::RectTransform* rectTrans();
    Engine::ScrollRect* scrollRect();

    /// The index of the point nearest `position` (the first of equals); -1 without points.
    int NearestIndex(float position);
    /// The nearest index, moved one on in the direction of a fling.
    int TargetByVelocity(float position);

    void Update() override;

private:
    void Snap();
    void StopMovement();
    bool Vertical();

    Engine::Ref<Engine::Canvas> _canvas;
    Engine::Ref<Engine::RectTransform> _rectTrans;
    Engine::Ref<Engine::ScrollRect> _scrollRect;
    bool scrollRectLooked = false;
    int lastChildCount = -1;
    std::vector<float> _sp;
};

class ScrollbarHelper : public Engine::MonoBehaviour,
                        public Engine::IBeginDragHandler,
                        public Engine::IDragHandler,
                        public Engine::IEndDragHandler {
public:
    using EndDragEventHandler = Engine::Event<>;
    /// Declared for listeners; nothing raises it.
    EndDragEventHandler EndDragEvent;
    Engine::Ref<ScrollRectHelper> srh;

    void Init(ScrollRectHelper* helper) { srh = helper; }
    Engine::Scrollbar* scrollbar();
    void OnBeginDrag(Engine::PointerEventData& e) override;
    void OnDrag(Engine::PointerEventData& e) override;
    void OnEndDrag(Engine::PointerEventData& e) override;

private:
    Engine::Ref<Engine::Scrollbar> _scrollbar;
};

class ScrollDotScript : public Engine::MonoBehaviour {
public:
    Engine::Event<int> DotClicked;
    Engine::Ref<Engine::GameObject> selectedContent;
    int ID = 0;

    void Init(int id);
    void SetSelectedState(bool selected);
    void SetVisibleState(bool visible);
    void OnDestroy() override;

private:
    void Clicked();
    Engine::Ref<Engine::Button> btn;
};

class ScrollDotHelper : public Engine::MonoBehaviour {
public:
    Engine::Ref<Engine::Transform> dotsParent;
    Engine::Ref<ScrollDotScript> dotOrigin;
    Engine::Ref<ScrollRectHelper> scrollHelper;
    std::vector<Engine::Ref<ScrollDotScript>> dots;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void ItemsCountChanged(int count);
    void ItemIndexRefreshed(int index);
    void DotClicked(int index);
};

class ScrollClickHelper : public Engine::MonoBehaviour {
public:
    static constexpr float MaxMoveForClick = 50;  ///< pixels

    Engine::DesignerEvent clickEvent;
    bool touchDown = false;
    Engine::Vector3 startTouchPos;
    Engine::Vector3 mousePos;

    bool canClick() const { return canClick_; }
    void SetCanClick(bool value) { canClick_ = value; }

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Clicked();
    Engine::Ref<Engine::Button> button;
    bool canClick_ = true;
};

/// Fades an item by its distance from the scroll view.
class ScrollFadeItemHelper : public Engine::MonoBehaviour {
public:
    Engine::Ref<Engine::ScrollRect> scrollRect;
    float startValue = 0, endValue = 1;
    float distanceToEndValue = 1;  ///< world units, > 0
    Engine::Ref<Engine::CanvasGroup> canvasGroup;
    Engine::Ref<Engine::Transform> trans;
    Engine::Ref<Engine::Transform> scrollParent;
    bool isInited = false;

    void OnEnable() override;
    void Update() override;
};

/// Scales an item (or sizes its rect) by its distance from the scroll view.
class ScrollScaleItemHelper : public Engine::MonoBehaviour {
public:
    Engine::Ref<Engine::ScrollRect> scrollRect;
    Engine::Vector3 startValue{1, 1, 1}, endValue{1, 1, 1};
    float distanceToEndValue = 1;  ///< world units, > 0
    bool useRectValue = false;
    Engine::Ref<Engine::Transform> trans;
    Engine::Ref<Engine::RectTransform> rectTrans;
    Engine::Ref<Engine::Transform> scrollParent;
    Engine::Ref<Engine::LayoutElement> layoutEle;
    Engine::Vector3 targetValue;
    bool isInited = false;

    void OnEnable() override;
    void Update() override;
};

/// Turns an item by where it is between two marks.
class ScrollRotationItemHelper : public Engine::MonoBehaviour {
public:
    Engine::Ref<Engine::Transform> starPosition, endPosition;
    Engine::Vector3 startValue, endValue;  ///< Euler angles, degrees
    Engine::Ref<Engine::Transform> trans;
    Engine::Ref<Engine::ScrollRect> scrollRect;
    bool isInited = false;

    void OnEnable() override;
    void Update() override;
};

void RegisterScrollHelperTypes();

}  // namespace GameCore::UI
