#pragma once
// The cameras the interface relies on: the gameplay camera that projects world
// points onto the flight HUD canvas and flies to a point while looking at
// another, the GUI camera other components look up, and an activator that
// switches a camera on and off by game state after delays. Main thread only.

#include <functional>
#include <vector>

#include "engine/runtime/MonoBehaviour.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game_framework/GameState.h"

namespace GameCore::Camera {

class GamePlayCamera : public Engine::MonoBehaviour {
public:
    /// The rect of the main HUD canvas, or null; installed by the interface layer.
    static std::function<Engine::RectTransform*()> MainCanvasRect;

    /// The registered camera, else the first found (registered and initialised).
    static GamePlayCamera* Instance();

    Engine::Vector3 zeroScreenPos{0, 0, 10};
    Engine::Vector3 upScreenPos{0, 10, 10};

    void Init();
    Engine::Camera* GetCamera() const { return thisCamera.Get(); }
    /// The main HUD canvas rect, cached once found; null while there is none.
    Engine::RectTransform* mcRect();
    /// The world direction of "up" on screen at depth 10.
    Engine::Vector3 WorldUp() const;
    /// Canvas units from the canvas centre; zero without a canvas or target.
    Engine::Vector2 ScreenPos(const Engine::Transform* target);
    Engine::Vector2 ScreenPos(const Engine::Vector3& worldPoint);
    Engine::Vector2 TransformScreenPos(float x, float y);
    Engine::Vector3 ViewPortScreen(const Engine::Vector3& worldPoint) const;
    Engine::Vector3 ViewportToCanvasPosition(const Engine::Vector3& viewportPoint);

    /// Flies to `endPos` while turning to look at `endLookAt` (in-out sine);
    /// ends exactly on target and calls back once. Duration <= 0 calls back at once.
    void PlayAnimcation(const Engine::Vector3& endPos, const Engine::Vector3& endLookAt, float duration,
                        std::function<void()> onCompleted);
    void AnimationCompleted();
    void StopAnimation() { isAnimating = false; }
    bool IsAnimating() const { return isAnimating; }

    void OnEnable() override;
    void OnDestroy() override;
    void Update() override;

private:
    Engine::Ref<Engine::Camera> thisCamera;
    Engine::Ref<Engine::RectTransform> _mcRect;
    bool isAnimating = false;
    Engine::Vector3 animStartPos, animEndPos, animStartLookPos, animEndLookPos;
    float animCounter = 0, animDuration = 0;
    std::function<void()> onAnimCompleted;
};

class CameraGUI : public Engine::MonoBehaviour {
public:
    /// Called when a GUI camera registers.
    static std::function<void()> CameraInitialized;
    static bool InstanceExists();
    /// The registered one, else a scene search; logs "CameraGUI not found!" when none.
    static CameraGUI* Instance();

    Engine::Ref<Engine::Canvas> _mainCanvas;

    /// The camera on the object, else the first among its children (inactive included).
    Engine::Camera* cameraGUI();
    Engine::Canvas* MainCanvas() const { return _mainCanvas.Get(); }

    void Awake() override;
    void OnDestroy() override;

private:
    Engine::Ref<Engine::Camera> _cameraGUI;
};

/// Switches the camera on its object off in the listed states and on in the
/// others, each after its delay on scaled time; a new state cancels a pending switch.
class CameraActivator : public Engine::MonoBehaviour {
public:
    std::vector<GameState> inValidGameStates;
    float DisableTimeOffset = 0;
    float EnableTimeOffset = 0;

    void Start() override;
    void OnDestroy() override;
    void OnStateChanged(GameState state, const StateArgs& args);

private:
    Engine::Ref<Engine::Camera> cam;
};

/// Its own fog and ambient light while its camera renders; the scene's are
/// put back right after. A disabled camera changes nothing and restores nothing.
class CameraRenderSettings : public Engine::MonoBehaviour {
public:
    Engine::Ref<Engine::Camera> _cam;
    bool fogEnabled = false;
    Engine::Color fogColor = Engine::Color::White();
    float fogStartDistance = 0;  ///< world units
    float fogEndDistance = 50;   ///< world units
    Engine::Color ambientLight{0.5f, 0.5f, 0.5f, 1};
    bool global_fogEnabled = false;
    Engine::Color global_fogColor;
    float global_fogStartDistance = 0;
    float global_fogEndDistance = 0;
    Engine::Color global_ambientLight;
    bool dirty = false;

    void OnPreRender() override;
    void OnPostRender() override;
};

}  // namespace GameCore::Camera
