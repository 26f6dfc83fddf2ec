#pragma once
// The components that hold the interface together: the registered HUD canvas,
// a popup canvas that is switched on only while one of its panels is open,
// the per-level interface root, a root-canvas marker, layout fixers and a
// full-screen input blocker. Main thread only.

#include <map>
#include <set>
#include <vector>

#include "engine/runtime/MonoBehaviour.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game_framework/GameState.h"
#include "ui/windows/UiAnimation.h"

namespace Game {
class LevelBase;
}

namespace GameCore::UI {

/// The flight HUD canvas, registered while it lives.
class MainCanvas : public Engine::MonoBehaviour {
public:
    static bool InstanceExists();
    /// The registered canvas, else one found in the loaded scenes; may be null.
    static MainCanvas* Instance();

    Engine::Canvas* Canvas() const { return GetComponent<Engine::Canvas>(); }
    Engine::GraphicRaycaster* GraphicRaycaster() const { return GetComponent<Engine::GraphicRaycaster>(); }
    Engine::RectTransform* RectTransform() const { return dynamic_cast<Engine::RectTransform*>(transform()); }

    void Awake() override;
    void OnDestroy() override;
};

/// Keeps its canvas (with scaler, raycaster and, unless told otherwise, camera)
/// on exactly while at least one of its panels is shown.
class PopupCanvasController : public Engine::MonoBehaviour {
public:
    bool dontDisableCamera = false;
    bool searchAllUiAnims = false;

    void SetCanvas(bool state);
    /// Number of panels shown now.
    int ActiveCount() const { return static_cast<int>(open.size()); }

    void Awake() override;
    /// A shown panel destroyed before its hide ended leaves the open set here.
    void Update() override;
    void OnDestroy() override;

private:
    void PanelShows(UiAnimation* panel);
    void PanelHidden(UiAnimation* panel);

    Engine::Ref<Engine::Canvas> canvas;
    Engine::Ref<Engine::Camera> canvasCamera;
    Engine::Ref<Engine::CanvasScaler> canvasScaler;
    Engine::Ref<Engine::GraphicRaycaster> canvasRaycaster;
    std::vector<Engine::Ref<UiAnimation>> uiAnims;
    // The shown panels, not a count: a hide cut short by a show raises no hide
    // end, so counting show starts against hide ends would drift upwards.
    std::map<const UiAnimation*, Engine::Ref<UiAnimation>> open;
};

/// The per-level interface root: one per process, kept across scene loads, its
/// level elements joined to every level runner; destroyed on DestroyOnGameStates.
class LevelUI : public Engine::MonoBehaviour {
public:
    std::vector<GameState> DestroyOnGameStates;

    static bool IsLoaded();
    static LevelUI* Instance();

    void Awake() override;
    void OnDestroy() override;

private:
    void OnGameStateChanged(GameState state, const StateArgs& args);
    void OnLevelBaseCreated(Game::LevelBase* level);
    bool registered = false;
};

/// Marks a root canvas for the components that look one up among their parents.
class RootCanvas : public Engine::MonoBehaviour {
public:
    Engine::Canvas* Canvas() const { return GetComponent<Engine::Canvas>(); }
};

/// Sets its rectangle at the end of the first frame.
class CanvasScaleHelper : public Engine::MonoBehaviour {
public:
    Engine::Vector2 anchoredPosition;
    Engine::Vector2 sizeDelta;
    Engine::Vector2 anchorMin{0, 0};
    Engine::Vector2 anchorMax{1, 1};
    void Start() override;

private:
    Engine::Routine Apply();
};

/// Scales itself so that a rectangle of `originSize` fills its parent.
class FitInParentScaller : public Engine::MonoBehaviour {
public:
    Engine::Vector2 originSize;
    void Update() override;
};

/// A full-screen object that swallows touches while raised.
class InputBlockerScript : public Engine::MonoBehaviour {
public:
    Engine::Ref<Engine::GameObject> blockObject;
    static InputBlockerScript* Instance();
    void BlockInput(bool state);
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
};

/// Keeps its object across scene loads.
class GenericUi : public Engine::MonoBehaviour {
public:
    void Awake() override;
};

void RegisterCanvasTypes();

}  // namespace GameCore::UI

namespace UI {

/// Queries about the interface.
class UIUtils {
public:
    /// Whether an interface element is under the pointer (the mouse position,
    /// which follows the first touch); false without an event system.
    static bool IsPointerOverUiObject();
};

}  // namespace UI
