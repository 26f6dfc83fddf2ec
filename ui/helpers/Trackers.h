#pragma once
// Interface elements that stay over a point of the 3D world.
//
// Position3DTracker sets its anchored position every frame to the gameplay
// camera's canvas position of its target. WorldPositionHelper, once started,
// sets its anchored position after every frame's updates to the root canvas
// position of its target through a given camera (the 3D interface camera by
// default). DynamicUiElement moves both anchors of its rect to the main
// camera's viewport point of a world position, optionally kept inside the
// screen edges and smoothed.
//
// A point behind the camera projects mirrored through the view centre; the
// last two mirror it back, so an element for a point behind the camera is on
// the side the point lies on, and a clamped element sits at that edge rather
// than somewhere inside the screen. Main thread only.

#include "engine/runtime/MonoBehaviour.h"
#include "engine/math/Math.h"
#include "engine/ui/Camera.h"
#include "engine/ui/RectTransform.h"

namespace GameCore::UI {

class Position3DTracker : public Engine::MonoBehaviour {
public:
    Engine::Ref<Engine::Transform> Target3D;

    Engine::RectTransform* rectTransform();
    void Update() override;

private:
    Engine::Ref<Engine::RectTransform> _rectTransform;
};

class WorldPositionHelper : public Engine::MonoBehaviour {
public:
    Engine::Ref<Engine::Transform> parentToSet;
    Engine::Ref<Engine::Camera> camera3D;
    Engine::Ref<Engine::Transform> targetObject3D;
    Engine::Ref<Engine::RectTransform> canvas2D;
    Engine::Ref<Engine::RectTransform> rectTrans;
    bool isInited = false;
    bool isStarted = false;

    /// Sets up once (a call without a root canvas above leaves it for a later call).
    void Init(Engine::Transform* targetObject);
    void StartAnim();
    void StopAnim();
    /// Canvas units of `position` on `canvas` (its size and pivot) through `camera`.
    static Engine::Vector2 WorldToCanvasPosition(const Engine::RectTransform* canvas, const Engine::Camera* camera,
                                                 const Engine::Vector3& position);
    void LateUpdate() override;
};

/// The viewport point of `world`, mirrored back when it lies behind the camera.
Engine::Vector3 ViewportPointFacing(const Engine::Camera& camera, const Engine::Vector3& world);

void RegisterTrackerTypes();

}  // namespace GameCore::UI

namespace UI {

class DynamicUiElement : public Engine::MonoBehaviour {
public:
    bool clampToScreenEdge = false;
    float screenOffset = 0.05f;  ///< viewport units kept free at each edge, 0..0.5
    bool smoothMovement = false;
    Engine::Ref<Engine::Camera> mainCamera;
    Engine::Ref<Engine::RectTransform> rectTransform;
    bool isInited = false;

    /// For subclasses: runs once when created.
    virtual void Init() {}
    void UpdatePosition(const Engine::Vector3& worldPosition);

    void Awake() override;
    void OnEnable() override;
};

}  // namespace UI
