/*
 * Shows the children of a scroll view's content as pages of one view size each and brings the view
 * to rest on a page. Start measures the view, places the pages and stores for each the container
 * position that shows it; the other methods work from that list. Drags, the next and previous
 * buttons and the page icons lead to LerpToPage, which sets the target that Update glides to. The
 * current page changes when a glide starts, while the icons follow the page nearest to the
 * container as it moves. Page count and sizes are taken once, in Start.
 */
#include "ui/helpers/ScrollSnapRect.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Debug.h"
#include "engine/core/TypeRegistry.h"
#include "engine/runtime/Time.h"
#include "engine/scene/GameObject.h"

namespace GameCore::UI {

using Engine::Vector2;

// ---- button ----

void ScrollSnapButton::Focus() {
    // Called when this icon's page becomes the selected one, so the base click event also runs
    // when a drag or glide brings the page up without a click.
    isFocused = true;
    UIButton::ButtonClickedEvent(buttonSound);
}

void ScrollSnapButton::ButtonClicked() {
    // The icon's place among its siblings is used as the page number, so the icons must stand in
    // page order.
    if (scrollSnapRect) scrollSnapRect->LerpToPage(transform()->GetSiblingIndex());
    UIButton::ButtonClicked();
}

void ScrollSnapButton::Update() {
    const float step = blendSpeed * Engine::Time::deltaTime();
    // The blend moves at a steady rate toward 1 when focused and back toward 0 when not; at
    // blendSpeed 5 the full way takes 0.2 s.
    blendValue = std::clamp(blendValue + (isFocused ? step : -step), 0.0f, 1.0f);
    if (animator) animator->SetFloat("Blend", blendValue);
}

// ---- view ----

Vector2 ScrollSnapRect::ContainerPosition() const { return container ? container->anchoredPosition() : Vector2(); }
void ScrollSnapRect::SetContainerPosition(Vector2 position) {
    if (container) container->SetAnchoredPosition(position);
}

// The container's offset counted in views: 800 in a view 800 wide gives 1. A view with no size
// gives 0 instead of a division by zero.
Vector2 ScrollSnapRect::PagePosition() const {
    if (!scrollRectRect) return {};
    const auto view = scrollRectRect->rect();
    const Vector2 at = ContainerPosition();
    return Vector2(view.width != 0 ? at.x / view.width : 0, view.height != 0 ? at.y / view.height : 0);
}

void ScrollSnapRect::Start() {
    scrollRectComponent = GetComponent<Engine::ScrollRect>();
    scrollRectRect = dynamic_cast<Engine::RectTransform*>(transform());
    container = scrollRectComponent ? scrollRectComponent->content : Engine::Ref<Engine::RectTransform>();
    // The later steps use all three without checking, so a missing one disables the component
    // before pages are placed or listeners added.
    if (!scrollRectComponent || !container || !scrollRectRect) {
        Engine::Debug::LogWarning("The paged scroll view '" + gameObject()->name() + "' has no scroll view with content");
        SetEnabled(false);
        return;
    }
    pageCount = container->childCount();
    snapItems.clear();
    for (int i = 0; i < pageCount; ++i)
        if (auto* item = container->GetChild(i)->gameObject()->GetComponent<ScrollSnapRectItemBase>()) snapItems.emplace_back(item);
    if (scrollRectComponent->horizontal && !scrollRectComponent->vertical) {
        horizontal = true;
    } else if (!scrollRectComponent->horizontal && scrollRectComponent->vertical) {
        horizontal = false;
    } else {
        // Both directions or neither leave the paging axis open; horizontal is taken and the
        // warning tells the scene's owner.
        Engine::Debug::LogWarning("Confusing setting of horizontal/vertical direction. Default set to horizontal.");
        horizontal = true;
    }
    lerp = false;
    // The order matters: SetPage reads the positions computed here, and SetPageSelection does
    // nothing until InitPageSelection has prepared the icons.
    SetPagePositions();
    SetPage(startingPage);
    InitPageSelection();
    SetPageSelection(startingPage);
    NotifySnapItems();
    if (nextButton)
        if (auto* button = nextButton->GetComponent<Engine::Button>())
            button->onClick.AddListener(Engine::Delegate<void()>(this, &ScrollSnapRect::NextClicked));
    if (prevButton)
        if (auto* button = prevButton->GetComponent<Engine::Button>())
            button->onClick.AddListener(Engine::Delegate<void()>(this, &ScrollSnapRect::PrevClicked));
}

void ScrollSnapRect::OnDestroy() {
    // Start may have stopped early or a button may be gone, so each is checked again before its
    // listener is removed.
    if (nextButton)
        if (auto* button = nextButton->GetComponent<Engine::Button>()) button->onClick.RemoveListener(Engine::Delegate<void()>(this, &ScrollSnapRect::NextClicked));
    if (prevButton)
        if (auto* button = prevButton->GetComponent<Engine::Button>()) button->onClick.RemoveListener(Engine::Delegate<void()>(this, &ScrollSnapRect::PrevClicked));
}

// Lays the pages side by side around the container's centre. Three pages in a view 800 wide give a
// size of 2400 and a half of 400: the pages stand at -800, 0 and 800, and the container positions
// that show them are 800, 0 and -800. A vertical view puts the first page at the top.
void ScrollSnapRect::SetPagePositions() {
    const auto view = scrollRectRect->rect();
    Vector2 size;
    int page = 0, half = 0;
    if (horizontal) {
        // The view size is cut to whole units, and the page positions are built from that.
        page = static_cast<int>(view.width);
        size = Vector2(float(pageCount * page), 0);
    } else {
        page = static_cast<int>(view.height);
        size = Vector2(0, float(pageCount * page));
    }
    half = page / 2;
    // A move of a page or more is not a quick swipe; OnEndDrag then goes by the nearest page.
    fastSwipeThresholdMaxLimit = page;
    container->SetSizeDelta(size);
    container->SetAnchoredPosition(Vector2(float(int(size.x) / 2), float(int(size.y) / 2)));
    pagePositions.clear();
    for (int i = 0; i < pageCount; ++i) {
        auto* child = dynamic_cast<Engine::RectTransform*>(container->GetChild(i));
        const Vector2 at = horizontal ? Vector2(float(i * page + half - int(size.x) / 2), 0)
                                      : Vector2(0, float(int(size.y) / 2 - half - i * page));
        if (child) child->SetAnchoredPosition(at);
        // The sign flips because the container has to move against the page's offset to bring it
        // into view. An entry is stored even when the child has no RectTransform, which keeps
        // index and page in step.
        pagePositions.push_back(Vector2(-at.x, -at.y));
    }
}

void ScrollSnapRect::SetPage(int page) {
    if (pageCount == 0) return;  // no pages: nothing to show
    // Keeps the index valid for the position list, whatever starting page the scene holds.
    page = std::clamp(page, 0, pageCount - 1);
    SetContainerPosition(pagePositions[page]);
    SetPageIndex(page);
}

void ScrollSnapRect::LerpToPage(int page) {
    if (pageCount == 0) return;
    // A swipe beyond the first or last page ends on that same page, so the view glides back to it.
    page = std::clamp(page, 0, pageCount - 1);
    lerpTo = pagePositions[page];
    lerp = true;
    // The page counts as current from the start of the glide, so another swipe or button press
    // during it moves on from the target.
    SetPageIndex(page);
}

void ScrollSnapRect::SetPageIndex(int page) {
    // The old item loses focus before listeners hear of the change, and the new one gains it after
    // them.
    if (currentSnapItem) currentSnapItem->Unfocus();
    currentPage = page;
    CurrentPageChanged.Invoke(page);
    currentSnapItem = nullptr;
    if (container && page >= 0 && page < container->childCount())
        currentSnapItem = container->GetChild(page)->gameObject()->GetComponent<ScrollSnapRectItemBase>();
    if (currentSnapItem) currentSnapItem->Focus();
}

void ScrollSnapRect::InitPageSelection() {
    // Icons are used only when both page pictures are set; here they act as the switch.
    showPageSelection = unselectedPage && selectedPage;
    if (!showPageSelection) return;
    // Icons are matched to pages by index, so a different count turns the selection off.
    if (!pageSelectionIcons || pageSelectionIcons->childCount() != pageCount) {
        Engine::Debug::LogWarning("Different count of pages and selection icons - will not show page selection");
        showPageSelection = false;
        return;
    }
    previousPageSelectionIndex = -1;
    pageSelectionImages.clear();
    pageSelectionButtons.clear();
    for (int i = 0; i < pageSelectionIcons->childCount(); ++i) {
        Engine::GameObject* icon = pageSelectionIcons->GetChild(i)->gameObject();
        pageSelectionImages.emplace_back(icon->GetComponent<Engine::Image>());
        auto* button = icon->GetComponent<ScrollSnapButton>();
        if (button) button->Init(this);
        // An icon without a button still takes a place in the list, so that list index and page
        // index agree.
        pageSelectionButtons.emplace_back(button);
    }
    pageSelectionReady = true;
}

void ScrollSnapRect::SetPageSelection(int index) {
    // This is called in every frame of a drag or glide; without the check for the same index the
    // icon would be focused, and its click event run, each time.
    if (!pageSelectionReady || index == previousPageSelectionIndex) return;
    if (previousPageSelectionIndex >= 0 && previousPageSelectionIndex < int(pageSelectionButtons.size()))
        if (auto& previous = pageSelectionButtons[previousPageSelectionIndex]) previous->Unfocus();
    if (index >= 0 && index < int(pageSelectionButtons.size()))
        if (auto& button = pageSelectionButtons[index]) button->Focus();
    previousPageSelectionIndex = index;
}

void ScrollSnapRect::Update() {
    if (!lerp) return;
    // The share of the remaining way covered in this frame: rate 10 at 0.016 s gives 0.16. The cap
    // at 1 keeps a long frame from passing the target.
    const float t = std::min(decelerationRate * Engine::Time::deltaTime(), 1.0f);
    const Vector2 from = ContainerPosition();
    SetContainerPosition(from + (lerpTo - from) * t);
    const Vector2 left = ContainerPosition() - lerpTo;
    // The squared distance is compared with 0.25, so the glide ends within half a unit. The
    // container is then put exactly on the target, and the scroll view's inertia is stopped so
    // that it does not drift off.
    if (left.x * left.x + left.y * left.y < 0.25f) {
        SetContainerPosition(lerpTo);
        lerp = false;
        if (scrollRectComponent) scrollRectComponent->StopMovement();
    }
    if (showPageSelection) SetPageSelection(GetNearestPage());
    NotifySnapItems();
}

int ScrollSnapRect::GetNearestPage() const {
    const Vector2 at = ContainerPosition();
    // The answer when there are no pages. On a tie the strict comparison below keeps the lower
    // page, and squared distances are enough for comparing.
    int nearest = currentPage;
    float best = std::numeric_limits<float>::infinity();
    for (int i = 0; i < int(pagePositions.size()); ++i) {
        const Vector2 d = at - pagePositions[i];
        const float distance = d.x * d.x + d.y * d.y;
        if (distance < best) {
            best = distance;
            nearest = i;
        }
    }
    return nearest;
}

void ScrollSnapRect::NotifySnapItems() {
    const Vector2 at = ContainerPosition();
    for (size_t i = 0; i < snapItems.size() && i < pagePositions.size(); ++i) {
        if (!snapItems[i]) continue;
        const Vector2 d = at - pagePositions[i];
        // The distance is in the container's units and is 0 when the page is exactly in place.
        snapItems[i]->DistanceToFocus(std::sqrt(d.x * d.x + d.y * d.y));
    }
}

void ScrollSnapRect::OnBeginDrag(Engine::PointerEventData&) {
    // A new drag takes the view from a running glide. The swipe is measured from the first OnDrag,
    // so the flag is cleared here.
    lerp = false;
    dragging = false;
    onDragStarted.Invoke();
}

void ScrollSnapRect::OnDrag(Engine::PointerEventData&) {
    if (!dragging) {
        dragging = true;
        // Unscaled time, so that a paused or slowed game does not change what counts as a quick
        // swipe.
        timeStamp = Engine::Time::unscaledTime();
        startPosition = ContainerPosition();
        return;
    }
    NotifySnapItems();
    if (showPageSelection) SetPageSelection(GetNearestPage());
}

void ScrollSnapRect::OnEndDrag(Engine::PointerEventData&) {
    const Vector2 at = ContainerPosition();
    // Positive means toward the next page: the container moves left in a horizontal view and up in
    // a vertical one. From x = 0 to x = -120, d is 120.
    const float d = horizontal ? startPosition.x - at.x : at.y - startPosition.y;
    const float distance = std::abs(d);
    // A short, quick move turns one page even when the nearest page is still the old one. A slow,
    // tiny or over-long move settles on the nearest page.
    if (Engine::Time::unscaledTime() - timeStamp < fastSwipeThresholdTime && distance > float(fastSwipeThresholdDistance) &&
        distance < float(fastSwipeThresholdMaxLimit)) {
        LerpToPage(d > 0 ? currentPage + 1 : currentPage - 1);
    } else {
        LerpToPage(GetNearestPage());
    }
    dragging = false;
    onDragEnded.Invoke();
}

void RegisterScrollSnapTypes() {
    using Engine::TypeRegistry;
    TypeRegistry::Class<ScrollSnapRectItemBase>("GameCore.UI.ScrollSnapRectItemBase").Base<Engine::MonoBehaviour>();
    TypeRegistry::Class<ScrollSnapButton>("GameCore.UI.ScrollSnapButton")
        .Base<UIButton>()
        .Field<&ScrollSnapButton::animator>("animator")
        .Field<&ScrollSnapButton::focusBackground>("focusBackground")
        .Field<&ScrollSnapButton::blendSpeed>("blendSpeed");
    // fastSwipeThresholdMaxLimit is not registered because SetPagePositions derives it from the
    // view size.
    TypeRegistry::Class<ScrollSnapRect>("GameCore.UI.ScrollSnapRect")
        .Base<Engine::MonoBehaviour>()
        .Field<&ScrollSnapRect::startingPage>("startingPage")
        .Field<&ScrollSnapRect::fastSwipeThresholdTime>("fastSwipeThresholdTime")
        .Field<&ScrollSnapRect::fastSwipeThresholdDistance>("fastSwipeThresholdDistance")
        .Field<&ScrollSnapRect::decelerationRate>("decelerationRate")
        .Field<&ScrollSnapRect::prevButton>("prevButton")
        .Field<&ScrollSnapRect::nextButton>("nextButton")
        .Field<&ScrollSnapRect::unselectedPage>("unselectedPage")
        .Field<&ScrollSnapRect::selectedPage>("selectedPage")
        .Field<&ScrollSnapRect::pageSelectionIcons>("pageSelectionIcons")
        .Field<&ScrollSnapRect::onDragStarted>("onDragStarted")
        .Field<&ScrollSnapRect::onDragEnded>("onDragEnded")
        .Method<&ScrollSnapRect::NextScreen>("NextScreen")
        .Method<&ScrollSnapRect::PreviousScreen>("PreviousScreen");
}

}  // namespace GameCore::UI
