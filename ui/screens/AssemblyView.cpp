/*
 * Lets the player pick parts type by type: a strip of part types, a strip of parts for the
 * selected type, and the view that connects them. When shown, the view draws the types and selects
 * the first; selecting a type refills the part strip through a callback. Tapping a part places it
 * through PartPlacer and moves on to the next type, and when there is none the game goes to the
 * countdown state. Items report upwards through functions handed to them on drawing, so a tap has
 * no effect before Draw or Set.
 */
#include "ui/screens/AssemblyView.h"

#include <stdexcept>

#include "engine/scene/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "game_framework/GameController.h"
#include "gameplay/vehicle/Assembly.h"
#include "ui/windows/UiToolkit.h"

namespace UI::AssemblyView {

using Scenes::Flarnow::Scripts::Parts::PartPlacer;
using Scenes::Flarnow::Scripts::Parts::PartsCollectionSO;

namespace {
// Gives null when the reference is empty or holds an asset that is not a sprite; the callers
// assign that null as the icon's sprite.
Engine::Sprite* AsSprite(const Engine::Ref<Engine::Object>& asset) { return dynamic_cast<Engine::Sprite*>(asset.Get()); }
}  // namespace

// ---- type strip ----

void TypeViewItem::Draw(PartTypeSO* type, std::function<void(TypeViewItem*)> onSelected) {
    // The type must not be null, since its icon is read here. Ending in the unselected look clears
    // a highlight left by an earlier draw; selecting is a separate step.
    currentType = type;
    selected = std::move(onSelected);
    if (icon) icon->sprite = AsSprite(type->icon);
    DrawUnselected();
}

void TypeViewItem::Select() {
    // The callback runs before the highlight is drawn; through TypesViewList it refills the part
    // strip and sets the header.
    if (selected) selected(this);
    DrawSelected();
}

void TypeViewItem::DrawSelected() {
    if (selectedBg) selectedBg->SetActive(true);
    if (unselectedBg) unselectedBg->SetActive(false);
}

void TypeViewItem::DrawUnselected() {
    if (selectedBg) selectedBg->SetActive(false);
    if (unselectedBg) unselectedBg->SetActive(true);
}

void TypesViewList::Awake() {
    // The strip's items are collected here, so a Draw before Awake would find none to show.
    for (TypeViewItem* item : GetComponentsInChildren<TypeViewItem>(true)) items.emplace_back(item);
}

void TypesViewList::Draw(std::vector<PartTypeSO*> types, std::function<void(PartTypeSO*)> onSelected) {
    currentTypesList.assign(types.begin(), types.end());
    onTypeSelected = std::move(onSelected);
    // Clears the leftovers of a longer earlier list: with five items and three new types, the
    // items at index 3 and 4 stay hidden.
    HideAll();
    for (size_t i = 0; i < types.size() && i < items.size(); ++i) {
        if (!items[i]) continue;
        items[i]->Draw(types[i], [this](TypeViewItem* item) { ItemSelected(item); });
        items[i]->gameObject()->SetActive(true);
    }
    // Index and callback are in place before Select, because Select calls back into ItemSelected
    // at once. With no types nothing is selected, and no part list is requested.
    currentSelectedIndex = 0;
    if (!items.empty() && items[0] && !types.empty()) items[0]->Select();
}

void TypesViewList::ItemSelected(TypeViewItem* item) {
    if (onTypeSelected) onTypeSelected(item->CurrentType());
    if (headerText && item->CurrentType()) headerText->SetText(item->CurrentType()->nameLocalizationKey);
}

bool TypesViewList::SelectNextType() {
    // Bounded by the types and by the items that can show them, which also keeps the current index
    // valid for the lines below. With three types and five items the index goes 0, 1, 2; the next
    // call computes 3, returns false and leaves the selection alone. The view takes false as the
    // end of the assembly.
    const size_t next = static_cast<size_t>(currentSelectedIndex) + 1;
    if (next >= currentTypesList.size() || next >= items.size()) return false;
    if (items[currentSelectedIndex]) items[currentSelectedIndex]->UnSelect();
    currentSelectedIndex = static_cast<int>(next);
    if (items[next]) items[next]->Select();
    return true;
}

void TypesViewList::HideAll() {
    for (auto& item : items)
        if (item) item->gameObject()->SetActive(false);
}

// ---- part strip ----

void PartViewItem::Awake() {
    button = GetComponent<Engine::Button>();
    if (button) button->onClick.AddListener(Engine::Delegate<void()>(this, &PartViewItem::Clicked));
}

void PartViewItem::OnDestroy() {
    // The animation scales this item's transform, so it must not outlive the item. The listener is
    // removed with a delegate built from the same object and method as in Awake.
    sequence.Kill();
    if (button) button->onClick.RemoveListener(Engine::Delegate<void()>(this, &PartViewItem::Clicked));
}

void PartViewItem::Clicked() {
    if (clicked) clicked(this);
}

void PartViewItem::Set(PartTemplateSO* partTemplate, std::function<void(PartViewItem*)> onClicked) {
    // The link must be set before ChangeViewState, which reads the background colour from the
    // template's type. The template itself must not be null; PartsViewList skips null entries.
    partLink = partTemplate;
    if (typeIcon) typeIcon->gameObject()->SetActive(false);
    if (icon) icon->sprite = AsSprite(partTemplate->icon);
    clicked = std::move(onClicked);
    if (newEffect) newEffect->SetEnabled(false);
    isSet = true;
    ChangeViewState(ViewState::NotSelected);
}

namespace {
/// The pop of an item that becomes selected (down, over, settle at 1.2) or its
/// return to the normal size, replacing the item's running animation.
void PlayScale(Engine::Sequence& sequence, Engine::Component* item, bool selected) {
    // Two sequences running together would both write the item's scale, so the old one ends first.
    // The pop takes 0.3 s in three equal steps, the return a single 0.15 s.
    sequence.Kill();
    sequence = Engine::Tweens::NewSequence();
    if (selected) {
        sequence.Append(Engine::Tweens::Scale(item->transform(), 0.85f, 0.1f));
        sequence.Append(Engine::Tweens::Scale(item->transform(), 1.3f, 0.1f));
        sequence.Append(Engine::Tweens::Scale(item->transform(), 1.2f, 0.1f));
    } else {
        sequence.Append(Engine::Tweens::Scale(item->transform(), 1.0f, 0.15f));
    }
    sequence.SetTarget(item);
}
}  // namespace

void PartViewItem::ChangeViewState(ViewState state) {
    viewState = state;
    DrawView();
}

void PartViewItem::DrawView() {
    // Shade, colour and button are put back to their usual state first, so the other cases need no
    // code for leaving Disabled. The colour must come before the switch: set afterwards, it could
    // overwrite the 0.5 alpha of a disabled item.
    if (disabledShade) disabledShade->SetEnabled(false);
    if (backgroundImage && partLink && partLink->Type()) backgroundImage->SetColor(partLink->Type()->color);
    if (button) button->SetEnabled(true);
    switch (viewState) {
        case ViewState::Selected:
            GameCore::UI::Toolkit::PlaySound("Dragged");
            if (backgroundImage) backgroundImage->sprite = selectedBgSprite;
            PlayScale(sequence, this, true);
            break;
        case ViewState::Disabled:
            if (disabledShade) disabledShade->SetEnabled(true);
            if (button) button->SetEnabled(false);
            if (backgroundImage) {
                backgroundImage->sprite = notSelectedBgSprite;
                backgroundImage->SetAlpha(0.5f);
            }
            // This changes the order among the siblings; PartsViewList::Set rebuilds it on the
            // next fill.
            transform()->SetAsLastSibling();
            if (newEffect) newEffect->SetEnabled(false);
            break;
        case ViewState::NotSelected:
            if (backgroundImage) backgroundImage->sprite = notSelectedBgSprite;
            PlayScale(sequence, this, false);
            break;
        default:
            throw std::invalid_argument("PartViewItem: unknown view state");
    }
}

void PartsViewList::Awake() {
    for (auto& item : Items())
        if (item) item->ChangeViewState(PartViewItem::ViewState::NotSelected);
}

const std::vector<Engine::Ref<PartViewItem>>& PartsViewList::Items() {
    // A flag marks the lookup as done, so a strip without items is not searched again on each
    // call. Looking up on demand also lets Set work before Awake has run.
    if (!itemsFound) {
        itemsFound = true;
        for (PartViewItem* item : GetComponentsInChildren<PartViewItem>(true)) items.emplace_back(item);
    }
    return items;
}

void PartsViewList::Set(std::vector<PartTemplateSO*> templates, std::function<void(PartTemplateSO*)> onPartClicked) {
    onClicked = std::move(onPartClicked);
    // Moving the items to the end one by one in stored order rebuilds that order, which disabled
    // items may have changed: from C, A, B, moving A, then B, then C gives A, B, C.
    for (auto& item : Items()) {
        if (!item) continue;
        item->gameObject()->SetActive(false);
        item->transform()->SetAsLastSibling();
    }
    // A null template leaves its slot hidden, and later templates keep their own index instead of
    // moving up. Templates beyond the number of items are not shown.
    for (size_t i = 0; i < templates.size() && i < items.size(); ++i) {
        if (!items[i] || !templates[i]) continue;
        items[i]->Set(templates[i], [this](PartViewItem* item) {
            if (onClicked) onClicked(item->PartLink());
        });
        items[i]->gameObject()->SetActive(true);
    }
}

void PartsViewList::DrawAllAsUnselected() {
    for (auto& item : Items())
        if (item) item->ChangeViewState(PartViewItem::ViewState::NotSelected);
}

// ---- all-types entry ----

void AllTypesViewItem::Set(std::function<void()> onClicked) {
    // Stores the state without drawing it; sprite and scale change when ChangeViewState is called.
    clicked = std::move(onClicked);
    isSet = true;
    viewState = ViewState::NotSelected;
}

void AllTypesViewItem::Click() {
    if (clicked) clicked();
}

void AllTypesViewItem::ChangeViewState(ViewState state) {
    viewState = state;
    DrawView();
}

void AllTypesViewItem::DrawView() {
    // Follows the part item's selected and normal looks with the same scale animation, but has no
    // disabled state and plays no sound.
    switch (viewState) {
        case ViewState::Selected:
            if (backgroundImage) backgroundImage->sprite = selectedBgSprite;
            PlayScale(sequence, this, true);
            break;
        case ViewState::NotSelected:
            if (backgroundImage) backgroundImage->sprite = notSelectedBgSprite;
            PlayScale(sequence, this, false);
            break;
        default:
            throw std::invalid_argument("AllTypesViewItem: unknown view state");
    }
}

// ---- view ----

void AssemblyView::Awake() {
    // An animation assigned beforehand is kept; the lookup on this object is a fallback.
    if (!uiAnimation) uiAnimation = GetComponent<GameCore::UI::UiAnimation>();
    if (uiAnimation) uiAnimation->OnShow.AddListener(Engine::Delegate<void()>(this, &AssemblyView::OnShow));
}

void AssemblyView::OnDestroy() {
    // The listener points at this view, so it has to go when the view does.
    if (uiAnimation) uiAnimation->OnShow.RemoveListener(Engine::Delegate<void()>(this, &AssemblyView::OnShow));
}

void AssemblyView::OnShow() {
    // Reset ahead of the early return, so taps count again on every showing.
    countdownRequested = false;
    PartsCollectionSO* collection = PartsCollectionSO::Instance();
    if (!collection || !typesList) return;
    // Draw selects the first type at once, so DrawPartsList runs inside this call and the part
    // strip needs no filling of its own.
    typesList->Draw(collection->Types(), [this](PartTypeSO* type) { DrawPartsList(type); });
}

void AssemblyView::DrawPartsList(PartTypeSO* type) {
    PartsCollectionSO* collection = PartsCollectionSO::Instance();
    if (!collection || !partsList) return;
    partsList->Set(collection->GetTemplatesByType(type), [this](PartTemplateSO* t) { OnPartClicked(t); });
}

void AssemblyView::OnPartClicked(PartTemplateSO* partTemplate) {
    // After the last type the countdown has been asked for: a further tap
    // would place a second part of that type.
    if (countdownRequested) return;
    if (PartPlacer* placer = PartPlacer::Instance()) placer->Place(partTemplate);
    // Without a type strip there is nothing to step through, and the first tap leads straight to
    // the countdown. With three types on show it is the third tap, when SelectNextType returns
    // false.
    if (!typesList || !typesList->SelectNextType()) {
        countdownRequested = true;
        GameCore::GameController::Instance().SetGameState(GameCore::GameState::GAMEPLAY_COUNTDOWN, {});
    }
}

// ---- types ----

void RegisterAssemblyViewTypes() {
    using Engine::TypeRegistry;
    // A new state needs an entry here as well as a case in DrawView, which throws on values it
    // does not handle.
    TypeRegistry::Enum<PartViewItem::ViewState>("UI.AssemblyView.PartViewItem.ViewState",
                                                {{"Selected", PartViewItem::ViewState::Selected},
                                                 {"Disabled", PartViewItem::ViewState::Disabled},
                                                 {"NotSelected", PartViewItem::ViewState::NotSelected}});
    TypeRegistry::Class<TypeViewItem>("UI.AssemblyView.TypeViewItem")
        .Base<Quarrow::Scripts::UI::GameOverView::ActionButton>()
        .Field<&TypeViewItem::icon>("icon")
        .Field<&TypeViewItem::selectedBg>("selectedBg")
        .Field<&TypeViewItem::unselectedBg>("unselectedBg");
    // The items are missing from the entry because Awake fills them from the children.
    TypeRegistry::Class<TypesViewList>("UI.AssemblyView.TypesViewList")
        .Base<Engine::MonoBehaviour>()
        .Field<&TypesViewList::headerText>("headerText");
    TypeRegistry::Class<PartViewItem>("UI.AssemblyView.PartViewItem")
        .Base<Engine::MonoBehaviour>()
        .Field<&PartViewItem::icon>("icon")
        .Field<&PartViewItem::backgroundImage>("backgroundImage")
        .Field<&PartViewItem::newEffect>("newEffect")
        .Field<&PartViewItem::disabledShade>("disabledShade")
        .Field<&PartViewItem::selectedBgSprite>("selectedBgSprite")
        .Field<&PartViewItem::notSelectedBgSprite>("notSelectedBgSprite")
        .Field<&PartViewItem::typeIcon>("typeIcon");
    // No fields here either: the items are looked up in the children on first use.
    TypeRegistry::Class<PartsViewList>("UI.AssemblyView.PartsViewList").Base<Engine::MonoBehaviour>();
    TypeRegistry::Enum<AllTypesViewItem::ViewState>("UI.AssemblyView.AllTypesViewItem.ViewState",
                                                    {{"Selected", AllTypesViewItem::ViewState::Selected},
                                                     {"NotSelected", AllTypesViewItem::ViewState::NotSelected}});
    TypeRegistry::Class<AllTypesViewItem>("UI.AssemblyView.AllTypesViewItem")
        .Base<Engine::MonoBehaviour>()
        .Field<&AllTypesViewItem::backgroundImage>("backgroundImage")
        .Field<&AllTypesViewItem::selectedBgSprite>("selectedBgSprite")
        .Field<&AllTypesViewItem::notSelectedBgSprite>("notSelectedBgSprite")
        .Field<&AllTypesViewItem::displayName>("displayName");
    TypeRegistry::Class<TapToPlay>("UI.AssemblyView.TapToPlay").Base<Engine::MonoBehaviour>();
    TypeRegistry::Class<UpgradesContainer>("UI.AssemblyView.UpgradesContainer")
        .Base<Engine::MonoBehaviour>()
        .Field<&UpgradesContainer::firstUpgrade>("firstUpgrade")
        .Field<&UpgradesContainer::secondUpgrade>("secondUpgrade")
        .Field<&UpgradesContainer::thirdUpgrade>("thirdUpgrade");
    // BuildButton belongs to UI::TapToPlayView, as its registered name says, although it is
    // registered together with the assembly view's types.
    TypeRegistry::Class<TapToPlayView::BuildButton>("UI.TapToPlayView.BuildButton")
        .Base<Engine::MonoBehaviour>()
        .Field<&TapToPlayView::BuildButton::normalImage>("normalImage")
        .Field<&TapToPlayView::BuildButton::hardcoreImage>("hardcoreImage")
        .Field<&TapToPlayView::BuildButton::normalTextColor>("normalTextColor")
        .Field<&TapToPlayView::BuildButton::hardcoreTextColor>("hardcoreTextColor")
        .Field<&TapToPlayView::BuildButton::text>("text")
        .Field<&TapToPlayView::BuildButton::image>("image");
    TypeRegistry::Class<AssemblyView>("UI.AssemblyView.AssemblyView")
        .Base<Engine::MonoBehaviour>()
        .Field<&AssemblyView::partsList>("partsList")
        .Field<&AssemblyView::typesList>("typesList")
        .Field<&AssemblyView::uiAnimation>("uiAnimation");
}

}  // namespace UI::AssemblyView

namespace UI::TapToPlayView {

void BuildButton::Redraw() {
    // The tween is stopped before the normal sprite and text colour are set, so that it cannot go
    // on animating the button over them.
    tween.Kill();
    if (image) image->sprite = normalImage;
    if (text) text->SetColor(normalTextColor);
}

}  // namespace UI::TapToPlayView
