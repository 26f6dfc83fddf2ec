#pragma once
// The build view: the panel of the build state. It offers the part types of
// the parts collection one after another and, for the offered type, its part
// templates. A tap on a part places it on the vehicle and moves on to the next
// type; after the last type the view requests GAMEPLAY_COUNTDOWN (once per
// show: later taps do nothing until the panel shows again). Every show starts
// over at the first type, which must be the root type. Main thread only.

#include <functional>
#include <vector>

#include "engine/runtime/MonoBehaviour.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiAssets.h"
#include "gameplay/vehicle/PartsAssets.h"
#include "game_framework/upgrades/Upgrades.h"
#include "ui/screens/GameOverView.h"
#include "ui/windows/UiAnimation.h"

namespace UI::AssemblyView {

using PartTypeSO = Scenes::Flarnow::Scripts::Parts::PartTypeSO;
using PartTemplateSO = Scenes::Flarnow::Scripts::Parts::PartTemplateSO;

/// One entry of the type strip; the player does not pick types, so its click does nothing.
class TypeViewItem : public Quarrow::Scripts::UI::GameOverView::ActionButton {
public:
    Engine::Ref<Engine::Image> icon;
    Engine::Ref<Engine::GameObject> selectedBg;
    Engine::Ref<Engine::GameObject> unselectedBg;

    PartTypeSO* CurrentType() const { return currentType.Get(); }
    /// Shows `type` with the unselected look; `onSelected` runs when the item is selected.
    void Draw(PartTypeSO* type, std::function<void(TypeViewItem*)> onSelected);
    /// Runs the selection handler, then shows the selected look.
    void Select();
    void UnSelect() { DrawUnselected(); }
    void DrawSelected();
    void DrawUnselected();

protected:
    void OnClicked() override {}

private:
    Engine::Ref<PartTypeSO> currentType;
    std::function<void(TypeViewItem*)> selected;
};

/// The type strip and its header.
class TypesViewList : public Engine::MonoBehaviour {
public:
    Engine::Ref<Engine::Label> headerText;

    /// Offers `types` (as many as there are items), selecting the first.
    void Draw(std::vector<PartTypeSO*> types, std::function<void(PartTypeSO*)> onTypeSelected);
    /// Selects the next offered type; false when the last one is selected.
    bool SelectNextType();
    void HideAll();
    int CurrentSelectedIndex() const { return currentSelectedIndex; }

    void Awake() override;

private:
    void ItemSelected(TypeViewItem* item);

    std::vector<Engine::Ref<TypeViewItem>> items;
    std::vector<Engine::Ref<PartTypeSO>> currentTypesList;
    std::function<void(PartTypeSO*)> onTypeSelected;
    int currentSelectedIndex = 0;
};

/// One part of the part strip.
class PartViewItem : public Engine::MonoBehaviour {
public:
    enum class ViewState { Selected = 0, Disabled = 1, NotSelected = 2 };

    Engine::Ref<Engine::Image> icon;
    Engine::Ref<Engine::Image> backgroundImage;
    Engine::Ref<Engine::Image> newEffect;
    Engine::Ref<Engine::Image> disabledShade;
    Engine::Ref<Engine::Sprite> selectedBgSprite;
    Engine::Ref<Engine::Sprite> notSelectedBgSprite;
    Engine::Ref<Engine::Image> typeIcon;

    PartTemplateSO* PartLink() const { return partLink.Get(); }
    ViewState State() const { return viewState; }
    /// Shows `partTemplate`, not selected; `onClicked` runs on a tap.
    void Set(PartTemplateSO* partTemplate, std::function<void(PartViewItem*)> onClicked);
    void ChangeViewState(ViewState state);
    /// Draws the current state's look; an unknown state is an argument failure.
    void DrawView();

    void Awake() override;
    void OnDestroy() override;

private:
    void Clicked();

    ViewState viewState = ViewState::NotSelected;
    Engine::Sequence sequence;
    Engine::Ref<PartTemplateSO> partLink;
    Engine::Ref<Engine::Button> button;
    std::function<void(PartViewItem*)> clicked;
    bool isSet = false;
};

/// The part strip.
class PartsViewList : public Engine::MonoBehaviour {
public:
    /// Shows `templates` (as many as there are items); `onClicked` gets the tapped template.
    void Set(std::vector<PartTemplateSO*> templates, std::function<void(PartTemplateSO*)> onClicked);
    void DrawAllAsUnselected();

    void Awake() override;

private:
    const std::vector<Engine::Ref<PartViewItem>>& Items();

    std::vector<Engine::Ref<PartViewItem>> items;
    bool itemsFound = false;
    std::function<void(PartTemplateSO*)> onClicked;
};

/// An "all types" entry with a selected and a not-selected look.
class AllTypesViewItem : public Engine::MonoBehaviour {
public:
    enum class ViewState { Selected = 0, NotSelected = 1 };

    Engine::Ref<Engine::Image> backgroundImage;
    Engine::Ref<Engine::Sprite> selectedBgSprite;
    Engine::Ref<Engine::Sprite> notSelectedBgSprite;
    Engine::Ref<Engine::Label> displayName;

    ViewState State() const { return viewState; }
    bool IsSet() const { return isSet; }
    /// Stores the click action and the not-selected state, without drawing.
    void Set(std::function<void()> onClicked);
    /// Raises the click action.
    void Click();
    void ChangeViewState(ViewState state);
    /// Draws the current state's look; an unknown state is an argument failure.
    void DrawView();

    void OnDestroy() override { sequence.Kill(); }

private:
    ViewState viewState = ViewState::NotSelected;
    std::function<void()> clicked;
    Engine::Sequence sequence;
    bool isSet = false;
};

/// The build view's three upgrade cards; designer data only.
class UpgradesContainer : public Engine::MonoBehaviour {
public:
    Engine::Ref<GameCore::Upgrades::UpgradeButton> firstUpgrade;
    Engine::Ref<GameCore::Upgrades::UpgradeButton> secondUpgrade;
    Engine::Ref<GameCore::Upgrades::UpgradeButton> thirdUpgrade;
};

/// Marks the tap-to-play area; no behaviour.
class TapToPlay : public Engine::MonoBehaviour {};

/// The build view: redraws on every show of its panel.
class AssemblyView : public Engine::MonoBehaviour {
public:
    Engine::Ref<PartsViewList> partsList;
    Engine::Ref<TypesViewList> typesList;
    Engine::Ref<GameCore::UI::UiAnimation> uiAnimation;

    void OnShow();
    void DrawPartsList(PartTypeSO* type);
    void OnPartClicked(PartTemplateSO* partTemplate);

    void Awake() override;
    void OnDestroy() override;

private:
    bool countdownRequested = false;
};

void RegisterAssemblyViewTypes();

}  // namespace UI::AssemblyView

namespace UI::TapToPlayView {

/// The build button: shown in its normal look each time it is enabled and on Redraw.
class BuildButton : public Engine::MonoBehaviour {
public:
    Engine::Ref<Engine::Sprite> normalImage;
    Engine::Ref<Engine::Sprite> hardcoreImage;
    Engine::Color normalTextColor{0, 0, 0, 1};
    Engine::Color hardcoreTextColor = Engine::Color::White();
    Engine::Ref<Engine::Label> text;
    Engine::Ref<Engine::Image> image;

    /// Kills the running tween, shows `normalImage` and colours the text `normalTextColor`.
    void Redraw();
    void OnEnable() override { Redraw(); }
    void OnDestroy() override { tween.Kill(); }

private:
    Engine::Tween tween;
};

}  // namespace UI::TapToPlayView
