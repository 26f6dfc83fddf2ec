#pragma once
// The level map of the main menu: the current world shown as one miniature per
// level, each locked, unlocked or completed by the stored chunk results, with
// a title and a row of score marks. A tap (press and release within a few
// pixels, away from UI elements) on an unlocked miniature makes its level
// current and loads it behind the loading screen; a vertical drag slides the
// map camera along its depth axis, gliding on after the release. The map reads
// the stored progress when it is built and whenever a miniature is enabled
// again. Main thread only.

#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/media/Rendering.h"
#include "engine/runtime/MonoBehaviour.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/ui/Camera.h"
#include "engine/physics/Collider.h"
#include "engine/tween/Tween.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Label.h"
#include "game_framework/toolbox/Singletons.h"
#include "gameplay/progression/WorldsConfigs.h"

namespace UI::MainMenu::LevelMiniature {

/// One score mark of a miniature.
class SimpleProgressBarItem : public Engine::MonoBehaviour {
public:
    /// The mark's interface graphic and its sprite renderer (each looked up in the
    /// children on first use); a mark shows its colour on the sprite renderer when
    /// it has one, else on the graphic.
    Engine::Graphic* Image();
    Engine::SpriteRenderer* SpriteRenderer();
    void SetColor(const Engine::Color& color);
    /// Pulses the mark: its colour goes to `first` over 0.5 s, then to `second`
    /// over 0.5 s, again and again until the next highlight or the mark's end.
    void Highlight(const Engine::Color& first, const Engine::Color& second);
    /// The running highlight (inactive when none).
    const Engine::Tween& HighlightSequence() const { return highlightSequence; }

    void OnDestroy() override;

private:
    Engine::Ref<Engine::Graphic> image;
    Engine::Ref<Engine::SpriteRenderer> spriteRenderer;
    Engine::Tween highlightSequence;
};

/// A row of score marks: the first `value` marks in the completed colour.
class SimpleProgressBar : public Engine::MonoBehaviour {
public:
    Engine::Color notCompleteColor{0.5f, 0.5f, 0.5f, 1};
    Engine::Color completedColor{1, 0.92f, 0.016f, 1};

    void SetProgress(int value);
    /// Pulses mark `index` between the completed and the not-complete colour;
    /// an index outside the marks is ignored.
    void Highlight(int index);
    const std::vector<Engine::Ref<SimpleProgressBarItem>>& Items();
    void Awake() override;

private:
    std::vector<Engine::Ref<SimpleProgressBarItem>> items;
};

/// One level's miniature on the map.
class LevelMiniatureEntryPoint : public Engine::MonoBehaviour, public Engine::IPointerClickHandler {
public:
    using LevelConfig = Scenes::Flarnow::Scripts::World::LevelConfig;

    /// The lock sign, drawn while the level cannot be played.
    Engine::Ref<Engine::SpriteRenderer> lockRenderer;

    /// Shows `level`: its first chunk's title, its score marks and its lock.
    void SetUp(LevelConfig* level);
    LevelConfig* Level() const { return currenLevelConfig.Get(); }
    /// Locked (cannot be played), completed (last chunk completed) or unlocked.
    void Draw();
    bool IsLocked() const { return locked; }
    /// Colliders on or off: a locked miniature lets taps through.
    void SetInteractable(bool value);
    /// Makes the level current and loads it.
    void OnClicked();
    void OnPointerClick(Engine::PointerEventData& eventData) override;
    /// Colliders off after `delay` seconds.
    void Hide(float delay);
    void Hide() { SetInteractable(false); }
    /// Clears the level's request for the completion animation (the map draws no
    /// animation of its own for it).
    void ShowCompleteAnimation();
    /// Entry points for the unlock animation and the show; the map has none.
    void ShowUnlockAnimation() {}
    void Show() {}

    void OnEnable() override;

private:
    void DrawProgressBar();
    void DrawLocked();
    void DrawCompleted();
    void DrawUnlocked();

    Engine::Ref<LevelConfig> currenLevelConfig;
    Engine::Ref<SimpleProgressBar> simpleProgressBar;
    Engine::Ref<Engine::Label> title;
    std::vector<Engine::Ref<Engine::Collider>> allColliders;
    bool locked = false;
};

/// The map's root: shows the current world's levels on its miniatures when created.
class LevelsMiniaturesRoot : public GameCore::Utils::Singletons::SceneSingleton<LevelsMiniaturesRoot> {
public:
    const std::vector<Engine::Ref<LevelMiniatureEntryPoint>>& EntryPoints() const { return entryPoints; }
    void Awake() override;

private:
    std::vector<Engine::Ref<LevelMiniatureEntryPoint>> entryPoints;
};

/// Turns a press and release on a miniature (through the map camera) into its click.
class MiniaturesRaycaster : public GameCore::Utils::Singletons::SceneSingleton<MiniaturesRaycaster> {
public:
    /// The tap slop in screen pixels.
    float minClickMouseDelta = 10;

    void Awake() override;
    void Update() override;

private:
    Engine::Ref<Engine::Camera> currentCamera;
    Engine::Ref<Engine::Component> currentHandler;
    Engine::Vector3 clickDownMousePosition;
};

/// Slides the map camera along world z with vertical drags and lets it glide.
class MapCameraMover : public Engine::MonoBehaviour {
public:
    float deltaMultiplier = 1;
    float moveDrag = 0.5f;
    float minZ = 2;
    float maxZ = 40;

    /// Decays the glide velocity; moves by it when `updatePosition`.
    void SimulateVelocity(bool updatePosition);
    void OnMouseButtonDown();
    void Dragging();
    void OnMouseButtonUp() { canDragScreen = false; }
    void ClampToBounds();
    const Engine::Vector3& Velocity() const { return velocity; }

    void Awake() override;
    void Update() override;

private:
    Engine::Ref<Engine::Camera> currentCamera;
    Engine::Vector3 startViewportPoint;
    Engine::Vector3 velocity;
    bool canDragScreen = false;
};

/// Whether the pointer is over a UI element now.
bool IsPointerOverUiObject();

}  // namespace UI::MainMenu::LevelMiniature
