/*
 * Manages the canvases: which ones are registered, when the popup canvas is switched on, how the
 * level interface lives across scenes, and how input is blocked. Three function-local statics hold
 * the registered main canvas, level interface and blocker; each is set on creation and cleared on
 * destruction only by the object that holds it. The popup controller listens to its panels and
 * keeps its canvas on while at least one is open. The level interface follows game state and level
 * creation events, which it subscribes to only if it won the registration.
 */
#include "ui/windows/Canvases.h"

#include "engine/ui/Camera.h"

#include "engine/core/Debug.h"
#include "engine/scene/GameObject.h"
#include "engine/runtime/Routine.h"
#include "engine/runtime/Runtime.h"
#include "engine/core/TypeRegistry.h"
#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"
#include "game_framework/GameController.h"
#include "game_framework/toolbox/SceneQuery.h"
#include "game_framework/toolbox/TemplateLoader.h"
#include "gameplay/vehicle/LevelBase.h"

namespace GameCore::UI {

// ---- MainCanvas ----

namespace {
Engine::Ref<MainCanvas>& RegisteredMainCanvas() {
    static Engine::Ref<MainCanvas> instance;
    return instance;
}
Engine::Ref<LevelUI>& RegisteredLevelUI() {
    static Engine::Ref<LevelUI> instance;
    return instance;
}
Engine::Ref<InputBlockerScript>& RegisteredBlocker() {
    static Engine::Ref<InputBlockerScript> instance;
    return instance;
}
}  // namespace

// Looks at the registration alone, while Instance also searches the scene. It can therefore answer
// false for a canvas that Instance would still find.
bool MainCanvas::InstanceExists() { return static_cast<bool>(RegisteredMainCanvas()); }

MainCanvas* MainCanvas::Instance() {
    if (!RegisteredMainCanvas()) return Utils::FindObjectOfType<MainCanvas>();
    return RegisteredMainCanvas().Get();
}

void MainCanvas::Awake() { RegisteredMainCanvas() = this; }

void MainCanvas::OnDestroy() {
    // The check keeps a newer canvas registered when an older one is destroyed after it.
    if (RegisteredMainCanvas().Get() == this) RegisteredMainCanvas().Reset();
}

// ---- PopupCanvasController ----

void PopupCanvasController::Awake() {
    canvas = GetComponent<Engine::Canvas>();
    canvasCamera = canvas ? canvas->worldCamera.Get() : nullptr;
    canvasScaler = GetComponent<Engine::CanvasScaler>();
    canvasRaycaster = GetComponent<Engine::GraphicRaycaster>();
    for (UiAnimation* panel : GetComponentsInChildren<UiAnimation>(true)) {
        // Panels that do not follow the game state are left out unless searchAllUiAnims is set;
        // showing such a panel does not switch this canvas on.
        if (!panel->UseGameStateToShowHide && !searchAllUiAnims) continue;
        uiAnims.emplace_back(panel);
        // The key pairs this controller with the panel, so OnDestroy can name the same listener
        // without having the original lambda.
        panel->OnShow.AddListener(Engine::Delegate<void()>::Keyed(this, panel, [this, panel] { PanelShows(panel); }));
        panel->OnHideEnd.AddListener(Engine::Delegate<void()>::Keyed(this, panel, [this, panel] { PanelHidden(panel); }));
    }
    open.clear();
    // Starts switched off; the first panel to show turns the canvas on.
    SetCanvas(false);
}

void PopupCanvasController::OnDestroy() {
    for (auto& panel : uiAnims) {
        if (!panel) continue;
        // Only the key matters for the removal, so the empty lambda is just a placeholder and is
        // not meant to run.
        panel->OnShow.RemoveListener(Engine::Delegate<void()>::Keyed(this, panel.Get(), [] {}));
        panel->OnHideEnd.RemoveListener(Engine::Delegate<void()>::Keyed(this, panel.Get(), [] {}));
    }
}

void PopupCanvasController::PanelShows(UiAnimation* panel) {
    // Switches on only at the step from none to one open panel. With A and B shown, hiding A
    // leaves one entry and the canvas stays on; hiding B leaves none and turns it off.
    if (open.empty()) SetCanvas(true);
    // A panel that shows again while open keeps its single entry, so one hide is enough to remove
    // it.
    open.emplace(panel, Engine::Ref<UiAnimation>(panel));
}

// Drops panels that were destroyed while open. Their reference turns empty, and without this sweep
// the entry would stay and hold the canvas on.
void PopupCanvasController::Update() {
    if (open.empty()) return;
    bool removed = false;
    for (auto it = open.begin(); it != open.end();) {
        if (it->second) {
            ++it;
            continue;
        }
        it = open.erase(it);
        removed = true;
    }
    if (removed && open.empty()) SetCanvas(false);
}

void PopupCanvasController::PanelHidden(UiAnimation* panel) {
    // Called at the end of the hide, not its start, so the canvas keeps drawing while the panel
    // animates out.
    open.erase(panel);
    if (open.empty()) SetCanvas(false);
}

void PopupCanvasController::SetCanvas(bool state) {
    if (canvas) canvas->SetEnabled(state);
    if (canvasScaler) canvasScaler->SetEnabled(state);
    if (canvasRaycaster) canvasRaycaster->SetEnabled(state);
    // dontDisableCamera leaves the camera untouched in both directions: it is neither switched off
    // nor on here.
    if (canvasCamera && !dontDisableCamera) canvasCamera->SetEnabled(state);
}

// ---- LevelUI ----

bool LevelUI::IsLoaded() { return static_cast<bool>(RegisteredLevelUI()); }
LevelUI* LevelUI::Instance() { return RegisteredLevelUI().Get(); }

void LevelUI::Awake() {
    // A second level interface destroys itself and returns before it subscribes or sets
    // registered, so its OnDestroy leaves the first one's registration alone.
    if (RegisteredLevelUI() && RegisteredLevelUI().Get() != this) {
        Engine::Object::Destroy(gameObject());
        return;
    }
    // Detached first, so that it is a root object by the time it is kept across scene loads and
    // does not go down with a parent.
    transform()->SetParent(nullptr);
    RegisteredLevelUI() = this;
    registered = true;
    Engine::Object::DontDestroyOnLoad(gameObject());
    GameController::OnGameStateChangedEvent.Add(this, &LevelUI::OnGameStateChanged);
    Game::LevelBase::OnLevelBaseCreated.Add(this, &LevelUI::OnLevelBaseCreated);
    // Catches up with a level created before this object, whose creation event has already passed.
    if (Game::LevelBase* level = Game::LevelBase::instance()) OnLevelBaseCreated(level);
}

void LevelUI::OnDestroy() {
    if (!registered) return;
    GameController::OnGameStateChangedEvent.Remove(this, &LevelUI::OnGameStateChanged);
    Game::LevelBase::OnLevelBaseCreated.Remove(this, &LevelUI::OnLevelBaseCreated);
    if (RegisteredLevelUI().Get() == this) RegisteredLevelUI().Reset();
    registered = false;
}

void LevelUI::OnLevelBaseCreated(Game::LevelBase* level) {
    if (level) level->AddElement(gameObject());
}

void LevelUI::OnGameStateChanged(GameState state, const StateArgs&) {
    // An empty DestroyOnGameStates list keeps the interface through every state change.
    if (std::find(DestroyOnGameStates.begin(), DestroyOnGameStates.end(), state) == DestroyOnGameStates.end()) return;
    if (RegisteredLevelUI().Get() == this) Engine::Object::Destroy(gameObject());
}

// ---- layout helpers ----

void CanvasScaleHelper::Start() { StartCoroutine(Apply()); }

// Waits for the end of the frame, so these values replace what was set on the rectangle earlier in
// that frame. An object with a plain transform is left as it is.
Engine::Routine CanvasScaleHelper::Apply() {
    co_await Engine::Wait::EndOfFrame();
    if (auto* rect = dynamic_cast<Engine::RectTransform*>(transform())) {
        rect->SetAnchoredPosition(anchoredPosition);
        rect->SetSizeDelta(sizeDelta);
        rect->SetAnchorMin(anchorMin);
        rect->SetAnchorMax(anchorMax);
    }
}

void FitInParentScaller::Update() {
    auto* parent = transform()->parent() ? dynamic_cast<Engine::RectTransform*>(transform()->parent()) : nullptr;
    if (!parent) return;
    // Guards the divisions below. Disabling the component also stops Update, so the warning is
    // logged once and not every frame; a missing parent, in contrast, is simply checked again next
    // frame.
    if (originSize.x == 0 || originSize.y == 0) {
        Engine::Debug::LogWarning("FitInParentScaller \"" + ObjectName() + "\" has no origin size");
        SetEnabled(false);
        return;
    }
    const Engine::Rect parentRect = parent->rect();
    // Stretches each axis on its own, without keeping the aspect ratio: a 1080 x 1920 parent and
    // an origin size of 540 x 1920 give a scale of 2 in x and 1 in y.
    transform()->SetLocalScale({parentRect.width / originSize.x, parentRect.height / originSize.y, 0});
    transform()->SetLocalPosition(Engine::Vector3::Zero());
}

InputBlockerScript* InputBlockerScript::Instance() {
    if (!RegisteredBlocker()) return Utils::FindObjectOfType<InputBlockerScript>();
    return RegisteredBlocker().Get();
}

void InputBlockerScript::Awake() { RegisteredBlocker() = this; }

void InputBlockerScript::OnDestroy() {
    if (RegisteredBlocker().Get() == this) RegisteredBlocker().Reset();
}

void InputBlockerScript::Start() {
    // The last sibling is drawn over the others and gets pointer hits first, which is what lets
    // the block object cover them.
    transform()->SetAsLastSibling();
    if (blockObject) blockObject->SetActive(false);
}

void InputBlockerScript::BlockInput(bool state) {
    if (blockObject) blockObject->SetActive(state);
}

void GenericUi::Awake() { Engine::Object::DontDestroyOnLoad(gameObject()); }

// ---- types ----

void RegisterCanvasTypes() {
    using Engine::TypeRegistry;
    // Installs a hook so that code knowing only LevelLink can ask for the level interface without
    // depending on this module.
    Utils::LevelLink::IsLevelUILoaded = [] { return LevelUI::IsLoaded(); };
    TypeRegistry::Class<MainCanvas>("GameCore.UI.MainCanvas").Base<Engine::MonoBehaviour>();
    TypeRegistry::Class<PopupCanvasController>("GameCore.UI.PopupCanvasController")
        .Base<Engine::MonoBehaviour>()
        .Field<&PopupCanvasController::dontDisableCamera>("dontDisableCamera")
        .Field<&PopupCanvasController::searchAllUiAnims>("searchAllUiAnims");
    TypeRegistry::Class<LevelUI>("GameCore.UI.LevelUI")
        .Base<Engine::MonoBehaviour>()
        .Field<&LevelUI::DestroyOnGameStates>("DestroyOnGameStates");
    TypeRegistry::Class<RootCanvas>("GameCore.UI.RootCanvas").Base<Engine::MonoBehaviour>();
    TypeRegistry::Class<CanvasScaleHelper>("GameCore.UI.CanvasScaleHelper")
        .Base<Engine::MonoBehaviour>()
        .Field<&CanvasScaleHelper::anchoredPosition>("anchoredPosition")
        .Field<&CanvasScaleHelper::sizeDelta>("sizeDelta")
        .Field<&CanvasScaleHelper::anchorMin>("anchorMin")
        .Field<&CanvasScaleHelper::anchorMax>("anchorMax");
    TypeRegistry::Class<FitInParentScaller>("GameCore.UI.FitInParentScaller")
        .Base<Engine::MonoBehaviour>()
        .Field<&FitInParentScaller::originSize>("originSize");
    TypeRegistry::Class<InputBlockerScript>("GameCore.UI.InputBlockerScript")
        .Base<Engine::MonoBehaviour>()
        .Field<&InputBlockerScript::blockObject>("blockObject");
    TypeRegistry::Class<GenericUi>("UI.GenericUi").Base<Engine::MonoBehaviour>();
}

}  // namespace GameCore::UI

namespace UI {

// Any raycast hit under the pointer counts, whatever was hit. Without an event system nothing can
// be hit, so the answer is false.
bool UIUtils::IsPointerOverUiObject() {
    if (!Engine::EventSystem::current()) return false;
    const Engine::Vector3 mouse = Engine::Input::mousePosition();
    std::vector<Engine::RaycastResult> results;
    Engine::EventSystem::RaycastAll(Engine::Vector2(mouse.x, mouse.y), results);
    return !results.empty();
}

}  // namespace UI
