#pragma once
// Pointer events for the UI: the handler interfaces components implement, the
// event data they receive, and the event system that routes injected pointer
// input to them in the input phase of each frame (see Input.h).
//
// Routing, per pointer:
//   down   the top-most hit graphic (canvas sorting order, then draw order) is
//          found; the nearest object at or above it with an IPointerDownHandler
//          gets OnPointerDown (the press object; the nearest click handler when
//          none); the nearest IDragHandler object becomes the drag object and
//          gets OnInitializePotentialDrag.
//   move   once the pointer is pixelDragThreshold pixels from where it went
//          down, the drag object gets OnBeginDrag, then OnDrag on every move.
//          A drag object other than the press object takes the press: the press
//          object gets OnPointerUp at once and no click follows.
//   up     the press object gets OnPointerUp, then OnPointerClick when the
//          nearest click handler over the release point is the press object;
//          the drag object gets OnEndDrag when a drag began.
//   hover  a pointer's enter object is the top-most hit under it: it changes at a
//          press, at every move (the mouse also while not pressed) and at a
//          release (a finger leaves at its release). When it changes, the
//          objects from the old one up to, not including, the nearest object
//          above both get OnPointerExit; then those from the new one up to it
//          get OnPointerEnter.
// Selection: one selected object at a time (SetSelectedGameObject: the old one
// gets OnDeselect, the new one OnSelect). A press selects the nearest
// ISelectHandler object at or above the hit (none: nothing is selected). While
// sendNavigationEvents is on, the arrow keys send OnMove to the selected object
// (with nothing selected, the first press selects firstSelectedGameObject) and
// Return sends OnSubmit.
// Every event goes to every enabled component on the receiving object that
// implements the handler, in component order. Only the current (last enabled)
// event system routes; with none enabled, pointers reach no UI.
// Main thread only.

#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"

namespace Engine {

class Graphic;

struct RaycastResult {
    Ref<GameObject> gameObject;
    Graphic* graphic = nullptr;
    int sortingOrder = 0;
    int depth = 0;  // draw order: higher is on top
    Vector2 screenPosition;
    bool isValid() const { return static_cast<bool>(gameObject); }
};

class BaseEventData {
public:
    virtual ~BaseEventData() = default;
    bool used = false;
    void Use() { used = true; }
};

enum class MoveDirection { Left, Up, Right, Down, None };

class AxisEventData : public BaseEventData {
public:
    MoveDirection moveDir = MoveDirection::None;
    Vector2 moveVector;
};

class PointerEventData : public BaseEventData {
public:
    enum class InputButton { Left, Right, Middle };
    int pointerId = 0;
    InputButton button = InputButton::Left;
    Vector2 position, delta, pressPosition;
    int clickCount = 0;
    float clickTime = 0;
    bool dragging = false;
    bool eligibleForClick = false;
    bool useDragThreshold = true;
    Ref<GameObject> pointerPress, rawPointerPress, pointerDrag, pointerEnter;
    RaycastResult pointerCurrentRaycast, pointerPressRaycast;
};

struct IPointerDownHandler { virtual ~IPointerDownHandler() = default; virtual void OnPointerDown(PointerEventData& e) = 0; };
struct IPointerUpHandler { virtual ~IPointerUpHandler() = default; virtual void OnPointerUp(PointerEventData& e) = 0; };
struct IPointerClickHandler { virtual ~IPointerClickHandler() = default; virtual void OnPointerClick(PointerEventData& e) = 0; };
struct IInitializePotentialDragHandler {
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData& e) = 0;
};
struct IBeginDragHandler { virtual ~IBeginDragHandler() = default; virtual void OnBeginDrag(PointerEventData& e) = 0; };
struct IDragHandler { virtual ~IDragHandler() = default; virtual void OnDrag(PointerEventData& e) = 0; };
struct IEndDragHandler { virtual ~IEndDragHandler() = default; virtual void OnEndDrag(PointerEventData& e) = 0; };
struct IPointerEnterHandler { virtual ~IPointerEnterHandler() = default; virtual void OnPointerEnter(PointerEventData& e) = 0; };
struct IPointerExitHandler { virtual ~IPointerExitHandler() = default; virtual void OnPointerExit(PointerEventData& e) = 0; };
struct ISelectHandler { virtual ~ISelectHandler() = default; virtual void OnSelect(BaseEventData& e) = 0; };
struct IDeselectHandler { virtual ~IDeselectHandler() = default; virtual void OnDeselect(BaseEventData& e) = 0; };
struct IMoveHandler { virtual ~IMoveHandler() = default; virtual void OnMove(AxisEventData& e) = 0; };
struct ISubmitHandler { virtual ~ISubmitHandler() = default; virtual void OnSubmit(BaseEventData& e) = 0; };

class EventSystem : public Behaviour {
public:
    int pixelDragThreshold = 10;
    bool sendNavigationEvents = true;
    Ref<GameObject> firstSelectedGameObject;

    GameObject* currentSelectedGameObject() const { return selected_.Get(); }
    /// Selects `selected` (null: nothing); a change is told to both objects.
    void SetSelectedGameObject(GameObject* selected);

    /// The event system that routes pointers, or null.
    static EventSystem* current();
    /// Hits under a screen point, top-most first.
    static void RaycastAll(const Vector2& screenPoint, std::vector<RaycastResult>& results);
    /// Whether the pointer (a finger id, or -1 for the mouse) is over a UI hit now.
    bool IsPointerOverGameObject(int pointerId = -1) const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    /// Calls `method` of every enabled component of `target` implementing `I`; returns whether any did.
    template <typename I, typename E>
    static bool Execute(GameObject* target, E& e, void (I::*method)(E&)) {
        if (!target || !target->IsAlive()) return false;
        bool any = false;
        for (I* handler : target->GetComponents<I>()) {
            auto* component = dynamic_cast<Component*>(handler);
            if (!component || !component->IsAlive() || !component->isActiveAndEnabled()) continue;
            any = true;
            (handler->*method)(e);
        }
        return any;
    }
    /// The nearest object at or above `start` with an enabled handler `I`.
    template <typename I>
    static GameObject* GetEventHandler(GameObject* start) {
        for (Transform* t = start ? start->transform() : nullptr; t; t = t->parent())
            for (I* handler : t->gameObject()->GetComponents<I>())
                if (auto* c = dynamic_cast<Component*>(handler); c && c->isActiveAndEnabled()) return t->gameObject();
        return nullptr;
    }

private:
    static void Process();
    void Navigate();
    Ref<GameObject> selected_;
    bool selecting_ = false;
};

}  // namespace Engine
