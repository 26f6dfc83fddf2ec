#pragma once
// A paged scroll view: an add-on beside a ScrollRect whose content children are
// full-size pages side by side (or stacked). It lays the pages out in whole
// pixels, snaps to a page after a drag (a short fast swipe moves one page,
// otherwise the nearest page wins), glides there on the scaled frame time,
// keeps page-selection buttons in step, raises CurrentPageChanged, and tells
// page items (ScrollSnapRectItemBase) when they gain or lose focus and how far
// the view is from them.
//
//   snap->CurrentPageChanged.Add([](int page) { ... });
//   snap->LerpToPage(2);
//
// Swipe timing uses unscaled time. The ScrollRect should have its inertia off.
// Main thread only.

#include <vector>

#include "engine/core/Event.h"
#include "engine/data/DesignerEvent.h"
#include "engine/media/Media.h"
#include "engine/runtime/MonoBehaviour.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiAssets.h"
#include "ui/windows/Buttons.h"

namespace GameCore::UI {

class ScrollSnapRect;

/// A page's behaviour: focus events and the distance of the view from it.
class ScrollSnapRectItemBase : public Engine::MonoBehaviour {
public:
    Engine::Event<ScrollSnapRectItemBase*> OnFocused;
    Engine::Event<ScrollSnapRectItemBase*> OnUnfocused;
    std::vector<Engine::Ref<Engine::Object>> data;

    virtual void Focus() { OnFocused.Invoke(this); }
    virtual void Unfocus() { OnUnfocused.Invoke(this); }
    virtual void DistanceToFocus(float) {}
};

/// A page-selection button: blends its animator's "Blend" towards 1 while focused.
class ScrollSnapButton : public UIButton {
public:
    Engine::Ref<Engine::Animator> animator;
    Engine::Ref<Engine::GameObject> focusBackground;
    float blendSpeed = 1;
    Engine::Ref<ScrollSnapRect> scrollSnapRect;
    bool isFocused = false;
    float blendValue = 0;

    void Init(ScrollSnapRect* owner) { scrollSnapRect = owner; }
    /// Focused, with the click sound.
    void Focus();
    void Unfocus() { isFocused = false; }
    void Update() override;

protected:
    /// Glides to the page of this button's sibling index, then the click sound.
    void ButtonClicked() override;
};

class ScrollSnapRect : public Engine::MonoBehaviour,
                       public Engine::IBeginDragHandler,
                       public Engine::IDragHandler,
                       public Engine::IEndDragHandler {
public:
    int startingPage = 0;
    float fastSwipeThresholdTime = 0.3f;
    int fastSwipeThresholdDistance = 100;
    float decelerationRate = 10;
    Engine::Ref<Engine::GameObject> prevButton, nextButton;
    Engine::Ref<Engine::Sprite> unselectedPage, selectedPage;
    Engine::Ref<Engine::Transform> pageSelectionIcons;
    Engine::Event<int> CurrentPageChanged;
    Engine::DesignerEvent onDragStarted, onDragEnded;

    /// The content position over the view size, per axis.
    Engine::Vector2 PagePosition() const;
    int CurrentPage() const { return currentPage; }
    int PageCount() const { return pageCount; }
    bool IsGliding() const { return lerp; }
    const std::vector<Engine::Vector2>& PagePositions() const { return pagePositions; }

    void SetPagePositions();
    /// Jumps to page `page` (clamped).
    void SetPage(int page);
    void SetPageIndex(int page);
    /// Glides to page `page` (clamped).
    void LerpToPage(int page);
    void InitPageSelection();
    void SetPageSelection(int index);
    void NextScreen() { LerpToPage(currentPage + 1); }
    void PreviousScreen() { LerpToPage(currentPage - 1); }
    bool CanGoNextScreen() const { return currentPage + 1 >= 0 && currentPage + 1 < pageCount; }
    bool CanGoPrevScreen() const { return currentPage - 1 >= 0 && currentPage - 1 < pageCount; }
    int GetNearestPage() const;
    void NotifySnapItems();

    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnBeginDrag(Engine::PointerEventData& e) override;
    void OnDrag(Engine::PointerEventData& e) override;
    void OnEndDrag(Engine::PointerEventData& e) override;

private:
    Engine::Vector2 ContainerPosition() const;
    void SetContainerPosition(Engine::Vector2 position);
    void NextClicked() { LerpToPage(currentPage + 1); }
    void PrevClicked() { LerpToPage(currentPage - 1); }

    int fastSwipeThresholdMaxLimit = 0;
    Engine::Ref<Engine::ScrollRect> scrollRectComponent;
    Engine::Ref<Engine::RectTransform> scrollRectRect;
    Engine::Ref<Engine::RectTransform> container;
    bool horizontal = true;
    int pageCount = 0;
    int currentPage = 0;
    bool lerp = false;
    Engine::Vector2 lerpTo;
    std::vector<Engine::Vector2> pagePositions;
    bool dragging = false;
    float timeStamp = 0;
    Engine::Vector2 startPosition;
    bool showPageSelection = false;
    int previousPageSelectionIndex = -1;
    bool pageSelectionReady = false;
    std::vector<Engine::Ref<Engine::Image>> pageSelectionImages;
    std::vector<Engine::Ref<ScrollSnapButton>> pageSelectionButtons;
    Engine::Ref<ScrollSnapRectItemBase> currentSnapItem;
    std::vector<Engine::Ref<ScrollSnapRectItemBase>> snapItems;
};

void RegisterScrollSnapTypes();

}  // namespace GameCore::UI
