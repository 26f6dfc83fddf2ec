/*
 * Runs a tutorial from its request to its dismissal. TutorialsController::Show records the current
 * tutorial, opens the window, takes the freeze and mute, and brings up the tutorial's object. The
 * window then fades in its confirmation button, and its OnHide hands the current tutorial back to
 * the controller, which finishes the caller's continuation and undoes what Show took. The static
 * current tutorial is what links the two sides, so it has to be set before the window opens. A
 * show button and a build-view trigger are two ways in.
 */
#include "ui/windows/Tutorials.h"

#include "engine/core/Debug.h"
#include "engine/core/TypeRegistry.h"
#include "engine/data/Instantiate.h"
#include "engine/data/Resources.h"
#include "game_framework/physics/PhysicsUtils.h"
#include "game_framework/sound/Sounds.h"
#include "game_framework/toolbox/Singletons.h"

namespace UI::TutorialPopup {

using GameCore::Utils::UserData::UserDataBool;
using GameCore::Utils::UserData::UserDataManager;

// ---- tutorial ----

UserDataBool& Tutorial::Flag() {
    // Made on first use, when the asset's name is read as the key; renaming the asset therefore
    // starts a new flag.
    if (!wasShown) wasShown = std::make_unique<UserDataBool>(name(), UserDataManager::Instance(), false);
    return *wasShown;
}

bool Tutorial::WasShown() { return Flag().Value(); }
void Tutorial::SetWasShown(bool value) { Flag().SetValue(value); }

// ---- window ----

namespace {
constexpr float DefaultGotItDelay = 7;

// Static, so IsShown can answer without a window instance.
bool& ShownFlag() {
    static bool shown = false;
    return shown;
}
}  // namespace

Engine::Ref<Tutorial>& TutorialPopup::currentTutorial() {
    static Engine::Ref<Tutorial> current;
    return current;
}

bool TutorialPopup::IsShown() { return ShownFlag(); }

void TutorialPopup::OnShow() { ShowGotItButton(); }

void TutorialPopup::OnShown() { ShownFlag() = true; }

void TutorialPopup::OnHide() {
    // The fade is stopped before the button is disabled, so its completion cannot make the button
    // usable again during the hide.
    gotItButtonTween.Kill();
    if (gotItButton) gotItButton->interactable = false;
    // This also runs when a show button opened the window; the controller then has no hold of its
    // own to give back, and Release returns early.
    if (TutorialsController* controller = TutorialsController::Instance()) controller->Hide(currentTutorial().Get());
}

void TutorialPopup::OnHidden() { ShownFlag() = false; }

void TutorialPopup::OnDestroy() {
    gotItButtonTween.Kill();
    // A window destroyed while shown may not reach OnHidden, so the flag is cleared here too.
    ShownFlag() = false;
}

void TutorialPopup::GotIt() {
    if (!gotItButton || !gotItButton->interactable) return;
    // Disabled before the hide starts, so a second click during it stops at the check above.
    gotItButton->interactable = false;
    Hide();
}

// Restarts the button from invisible and unusable on every show. The fade takes half a second
// after the delay, so with a delay of 7 the button becomes usable after about 7.5 seconds.
void TutorialPopup::ShowGotItButton() {
    gotItButtonTween.Kill();
    if (!gotItButton) return;
    gotItButton->alpha = 0;
    gotItButton->interactable = false;
    Tutorial* tutorial = currentTutorial().Get();
    const float delay = tutorial ? tutorial->gotItButtonDelay : DefaultGotItDelay;
    // The callback holds this reference instead of the window and tests it, because the button may
    // be gone when the fade ends.
    Engine::Ref<Engine::CanvasGroup> group = gotItButton;
    gotItButtonTween = Engine::Tweens::Fade(gotItButton.Get(), 1, 0.5f).SetDelay(delay).OnComplete([group] {
        if (group) group->interactable = true;
    });
}

// ---- controller ----

TutorialsController* TutorialsController::Instance() {
    static Engine::Ref<TutorialsController> instance;
    return GameCore::Utils::Singletons::FindOrCreatePersistent<TutorialsController>(
        instance, []() -> TutorialsController* {
            auto* prefab = Engine::Resources::Load<Engine::GameObject>(TemplatePath);
            Engine::GameObject* object = prefab ? Engine::Instantiate(prefab) : nullptr;
            auto* controller = object ? object->GetComponentInChildren<TutorialsController>(true) : nullptr;
            if (!controller)
                Engine::Debug::LogError(std::string("There is no tutorials controller template at ") + TemplatePath);
            return controller;
        });
}

void TutorialsController::Show(Tutorial* tutorial, std::function<void()> completeCallback) {
    if (!tutorial) {
        if (completeCallback) completeCallback();
        return;
    }
    // Set before the window opens, because ShowGotItButton reads the delay from it.
    TutorialPopup::currentTutorial() = tutorial;
    if (tutorialWindow) tutorialWindow->Show();
    else Engine::Debug::LogError("[TutorialsController] no tutorial window to show " + tutorial->name() + " in");
    onCompleted = std::move(completeCallback);
    // The earlier state is saved only when no hold exists. Without this check a second Show during
    // a tutorial would record frozen as true, and Release would then leave the physics frozen.
    if (!holding) {
        holding = true;
        wasFrozen = GameCore::Utils::PhysicsUtils::Frozen();
        GameCore::Utils::PhysicsUtils::SetFrozen(true);
        auto* sounds = GameCore::Sounds::SoundsController::Instance();
        wasMuted = sounds && sounds->Muted();
        if (sounds) sounds->SetMuted(true);
    }
    auto loaded = loadedTutorials.find(tutorial);
    // An instance from an earlier show is reused; if its reference has become null, the template
    // is instantiated again and replaces the entry.
    if (loaded != loadedTutorials.end() && loaded->second) {
        loaded->second->SetActive(true);
    } else if (tutorial->tutorialObject) {
        // Parented to the controller, so the object lives as long as the controller rather than
        // with the current scene.
        loadedTutorials[tutorial] = Engine::Instantiate(tutorial->tutorialObject.Get(), transform());
    }
    // Marked on showing, not on confirmation, so a tutorial that is cut short still counts as
    // shown.
    tutorial->SetWasShown(true);
}

void TutorialsController::Hide(Tutorial* tutorial) {
    if (!tutorial) return;
    // The slot is emptied before the call, so another Hide, even from inside the continuation,
    // cannot run it twice.
    if (auto continuation = std::exchange(onCompleted, nullptr)) continuation();
    Release();
    if (Engine::GameObject* object = LoadedObject(tutorial)) object->SetActive(false);
}

void TutorialsController::Release() {
    if (!holding) return;
    holding = false;
    // Restores the saved state instead of switching the freeze off, so a freeze that was on before
    // the tutorial survives it.
    GameCore::Utils::PhysicsUtils::SetFrozen(wasFrozen);
    if (auto* sounds = GameCore::Sounds::SoundsController::Instance()) sounds->SetMuted(wasMuted);
}

Engine::GameObject* TutorialsController::LoadedObject(Tutorial* tutorial) const {
    // Uses find because indexing would add an empty entry for a tutorial not yet shown.
    auto it = loadedTutorials.find(tutorial);
    return it == loadedTutorials.end() ? nullptr : it->second.Get();
}

// ---- show button ----

void TutorialShowButton::Awake() {
    if (!button) button = GetComponent<Engine::Button>();
    // OnDestroy builds the same pair of object and method to remove this listener.
    if (button) button->onClick.AddListener(Engine::Delegate<void()>(this, &TutorialShowButton::Clicked));
}

void TutorialShowButton::OnDestroy() {
    if (button) button->onClick.RemoveListener(Engine::Delegate<void()>(this, &TutorialShowButton::Clicked));
}

// Bypasses the controller's Show, so the tutorial's object is not created and its shown flag is
// not set here.
void TutorialShowButton::Clicked() {
    TutorialPopup::currentTutorial() = tutorial;
    if (tutorialPopup) tutorialPopup->Show();
}

}  // namespace UI::TutorialPopup

namespace UI::AssemblyView {

void AssemblyViewTutorialTrigger::Awake() {
    wasBuildTutorial = std::make_unique<GameCore::Utils::UserData::UserDataBool>(
        WasBuildTutorialKey, GameCore::Utils::UserData::UserDataManager::Instance(), false);
}

bool AssemblyViewTutorialTrigger::WasBuildTutorial() { return wasBuildTutorial && wasBuildTutorial->Value(); }

void AssemblyViewTutorialTrigger::OnEnable() {
    // Awake must have made the flag; without it or without a tutorial nothing happens.
    if (!wasBuildTutorial || wasBuildTutorial->Value() || !buildTutorial) return;
    if (buildTutorial->WasShown()) {  // shown before by other means
        wasBuildTutorial->SetValue(true);
        return;
    }
    auto* controller = UI::TutorialPopup::TutorialsController::Instance();
    // Leaves before the flag is set, so the next enable tries again.
    if (!controller) return;
    wasBuildTutorial->SetValue(true);
    controller->Show(buildTutorial.Get(), nullptr);
}

}  // namespace UI::AssemblyView

namespace UI::TutorialPopup {

void RegisterTutorialTypes() {
    using Engine::TypeRegistry;
    // These strings are the registered names, so renaming a C++ member does not change them; data
    // that refers to a type or field by name depends on them staying the same.
    const std::string ns = "UI.TutorialPopup.";
    TypeRegistry::Class<Tutorial>(ns + "Tutorial")
        .Base<Engine::ScriptableObject>()
        .Field<&Tutorial::tutorialObject>("tutorialObject")
        .Field<&Tutorial::gotItButtonDelay>("gotItButtonDelay");
    TypeRegistry::Class<TutorialPopup>(ns + "TutorialPopup")
        .Base<GameCore::UI::Window>()
        .Field<&TutorialPopup::gotItButton>("gotItButton")
        .Method<&TutorialPopup::GotIt>("GotIt");
    TypeRegistry::Class<TutorialsController>(ns + "TutorialsController")
        .Base<Engine::MonoBehaviour>()
        .Field<&TutorialsController::tutorialWindow>("tutorialWindow");
    TypeRegistry::Class<TutorialShowButton>(ns + "TutorialShowButton")
        .Base<Engine::MonoBehaviour>()
        .Field<&TutorialShowButton::tutorial>("tutorial")
        .Field<&TutorialShowButton::tutorialPopup>("tutorialPopup")
        .Field<&TutorialShowButton::button>("button");
    using UI::AssemblyView::AssemblyViewTutorialTrigger;
    TypeRegistry::Class<AssemblyViewTutorialTrigger>("UI.AssemblyView.AssemblyViewTutorialTrigger")
        .Base<Engine::MonoBehaviour>()
        .Field<&AssemblyViewTutorialTrigger::buildTutorial>("buildTutorial")
        .Field<&AssemblyViewTutorialTrigger::tutorialPopup>("tutorialPopup");
}

}  // namespace UI::TutorialPopup
