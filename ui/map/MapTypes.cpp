/*
 * Puts the classes of the level map, the crates window and the crates themselves into the type
 * registry, under dotted string names with their base, fields and methods. RegisterMapTypes is the
 * entry point: it runs the three groups in turn and then installs the progression's screens.
 * Template arguments tie an entry to its C++ member, so renaming a member breaks the build here,
 * while a changed string goes unnoticed by the compiler.
 */
#include "ui/map/MapTypes.h"

#include "engine/core/TypeRegistry.h"
#include "ui/map/Crates.h"
#include "ui/map/CratesView.h"
#include "ui/map/CrossPromo.h"
#include "ui/map/LevelMap.h"
#include "ui/map/ProgressionScreens.h"

namespace UI {

namespace {

using Engine::TypeRegistry;

void RegisterLevelMapTypes() {
    // CrossPromo lives in another namespace and is written out in full; the using directive after
    // it opens the miniature namespace for the remaining entries.
    TypeRegistry::Class<GamePlay::GameUI::CrossPromo>("GamePlay.GameUI.CrossPromo")
        .Base<Engine::MonoBehaviour>()
        .Field<&GamePlay::GameUI::CrossPromo::minLevelToShow>("minLevelToShow")
        .Field<&GamePlay::GameUI::CrossPromo::useCrossPromo>("useCrossPromo")
        .Field<&GamePlay::GameUI::CrossPromo::videoHost>("videoHost");
    using namespace UI::MainMenu::LevelMiniature;
    // No fields are listed, because the mark finds its image and sprite renderer itself.
    TypeRegistry::Class<SimpleProgressBarItem>("UI.MainMenu.LevelMiniature.SimpleProgressBarItem")
        .Base<Engine::MonoBehaviour>();
    TypeRegistry::Class<SimpleProgressBar>("UI.MainMenu.LevelMiniature.SimpleProgressBar")
        .Base<Engine::MonoBehaviour>()
        .Field<&SimpleProgressBar::notCompleteColor>("notCompleteColor")
        .Field<&SimpleProgressBar::completedColor>("completedColor")
        .Method<&SimpleProgressBar::Highlight>("Highlight");
    // The title, progress bar and colliders are private and stay out of the entry.
    // ShowUnlockAnimation and Show have empty bodies in the class yet are registered, so look for
    // callers by name before removing them.
    TypeRegistry::Class<LevelMiniatureEntryPoint>("UI.MainMenu.LevelMiniature.LevelMiniatureEntryPoint")
        .Base<Engine::MonoBehaviour>()
        .Field<&LevelMiniatureEntryPoint::lockRenderer>("lockRenderer")
        .Method<&LevelMiniatureEntryPoint::OnClicked>("OnClicked")
        .Method<&LevelMiniatureEntryPoint::ShowCompleteAnimation>("ShowCompleteAnimation")
        .Method<&LevelMiniatureEntryPoint::ShowUnlockAnimation>("ShowUnlockAnimation")
        .Method<&LevelMiniatureEntryPoint::Show>("Show");
    // The direct C++ base is SceneSingleton, but the entry names MonoBehaviour; the raycaster
    // below is registered the same way.
    TypeRegistry::Class<LevelsMiniaturesRoot>("UI.MainMenu.LevelMiniature.LevelsMiniaturesRoot")
        .Base<Engine::MonoBehaviour>();
    TypeRegistry::Class<MiniaturesRaycaster>("UI.MainMenu.LevelMiniature.MiniaturesRaycaster")
        .Base<Engine::MonoBehaviour>()
        .Field<&MiniaturesRaycaster::minClickMouseDelta>("minClickMouseDelta");
    // These four are tuning values; velocity and the drag flag are run-time state and are not
    // listed. minZ and maxZ form one range, 2 to 40 by default, so change them together.
    TypeRegistry::Class<MapCameraMover>("UI.MainMenu.LevelMiniature.MapCameraMover")
        .Base<Engine::MonoBehaviour>()
        .Field<&MapCameraMover::deltaMultiplier>("deltaMultiplier")
        .Field<&MapCameraMover::moveDrag>("moveDrag")
        .Field<&MapCameraMover::minZ>("minZ")
        .Field<&MapCameraMover::maxZ>("maxZ");
}

// The window class has the same name as its namespace, UI::CratesView::CratesView; the alias View
// keeps the member pointers below short and unambiguous.
void RegisterCratesViewTypes() {
    using UI::CratesView::CratesViewHint;
    using UI::CratesView::CratesViewRewardItem;
    using View = UI::CratesView::CratesView;
    TypeRegistry::Class<CratesViewRewardItem>("UI.CratesView.CratesViewRewardItem")
        .Base<Engine::MonoBehaviour>()
        .Field<&CratesViewRewardItem::text>("text")
        .Field<&CratesViewRewardItem::additionalText>("additionalText")
        .Field<&CratesViewRewardItem::additionalText2>("additionalText2")
        .Field<&CratesViewRewardItem::image>("image")
        .Field<&CratesViewRewardItem::animator>("animator");
    // Based on Window, unlike the other two entries of this group, which name MonoBehaviour.
    TypeRegistry::Class<View>("UI.CratesView.CratesView")
        .Base<GameCore::UI::Window>()
        .Field<&View::collectFade>("collectFade")
        .Field<&View::confirm>("confirm")
        .Method<&View::Confirm>("Confirm");
    TypeRegistry::Class<CratesViewHint>("UI.CratesView.CratesViewHint")
        .Base<Engine::MonoBehaviour>()
        .Field<&CratesViewHint::showDelay>("showDelay")
        .Field<&CratesViewHint::animator>("animator");
}

void RegisterCrateTypes() {
    using namespace Scenes::Flarnow::Scripts::Crates;
    TypeRegistry::Class<Crate>("Scenes.Flarnow.Scripts.Crates.Crate")
        .Base<Engine::MonoBehaviour>()
        .Field<&Crate::OnLanded>("OnLanded")
        .Field<&Crate::animator>("animator")
        .Field<&Crate::crateAnimator>("crateAnimator")
        .Method<&Crate::Tap>("Tap")
        .Method<&Crate::CrateLanded>("CrateLanded")
        .Method<&Crate::OnAnimationCompleted>("OnAnimationCompleted")
        .Method<&Crate::Restore>("Restore");
    // The field onBroken and the method OnBroken differ only in the case of one letter, so both
    // strings must keep their exact spelling.
    TypeRegistry::Class<CrateAnimationListener>("Scenes.Flarnow.Scripts.Crates.CrateAnimationListener")
        .Base<Engine::MonoBehaviour>()
        .Field<&CrateAnimationListener::onBroken>("onBroken")
        .Method<&CrateAnimationListener::OnBroken>("OnBroken");
    TypeRegistry::Class<CrateTap>("Scenes.Flarnow.Scripts.Crates.CrateTap")
        .Base<Engine::MonoBehaviour>()
        .Method<&CrateTap::Tap>("Tap");
    TypeRegistry::Class<CratesController>("Scenes.Flarnow.Scripts.Crates.CratesController")
        .Base<Engine::MonoBehaviour>()
        .Field<&CratesController::cratesWindow>("cratesWindow")
        .Field<&CratesController::common>("common")
        .Field<&CratesController::rare>("rare")
        .Field<&CratesController::epic>("epic")
        .Field<&CratesController::cratesContainer>("cratesContainer")
        .Method<&CratesController::Tap>("Tap")
        .Method<&CratesController::HideAll>("HideAll");
}

}  // namespace

void RegisterMapTypes() {
    RegisterLevelMapTypes();
    RegisterCratesViewTypes();
    RegisterCrateTypes();
    // This is not a type registration: it installs process-wide hooks and is meant to run once at
    // start-up, which makes RegisterMapTypes a once-only call too.
    UI::MainMenu::InstallProgressionScreens();
}

}  // namespace UI
