/*
 * Places interface elements over world points by three routes that differ in who drives them.
 * Position3DTracker pulls a position from the gameplay camera in each Update. WorldPositionHelper
 * works in LateUpdate, but only once Init has found a root canvas and StartAnim has set its flag.
 * DynamicUiElement has no frame loop here: it moves when a caller hands UpdatePosition a point,
 * and not before Awake has finished.
 */
#include "ui/helpers/Trackers.h"

#include <cmath>

#include "engine/core/TypeRegistry.h"
#include "engine/scene/GameObject.h"
#include "game_framework/cameras/InterfaceCameras.h"
#include "ui/windows/CameraGui3D.h"
#include "ui/windows/Canvases.h"

namespace GameCore::UI {

using Engine::Vector2;
using Engine::Vector3;

// The mirror turns x = 0.2 into 0.8 for a point behind the camera. z keeps its negative sign, so a
// caller can still tell that the point was behind.
Vector3 ViewportPointFacing(const Engine::Camera& camera, const Vector3& world) {
    Vector3 v = camera.WorldToViewportPoint(world);
    if (v.z < 0) {
        v.x = 1 - v.x;
        v.y = 1 - v.y;
    }
    return v;
}

// ---- Position3DTracker ----

Engine::RectTransform* Position3DTracker::rectTransform() {
    // Looked up on first use and retried while empty; stays null when the transform is not a
    // RectTransform.
    if (!_rectTransform) _rectTransform = dynamic_cast<Engine::RectTransform*>(transform());
    return _rectTransform.Get();
}

void Position3DTracker::Update() {
    auto* rect = rectTransform();
    auto* camera = GameCore::Camera::GamePlayCamera::Instance();
    if (!rect || !camera) return;
    rect->SetAnchoredPosition(camera->ScreenPos(Target3D.Get()));
}

// ---- WorldPositionHelper ----

void WorldPositionHelper::Init(Engine::Transform* targetObject) {
    // Once set up, later calls return here and their target is ignored; a new target then has to
    // go into targetObject3D directly.
    if (isInited) return;
    rectTrans = dynamic_cast<Engine::RectTransform*>(transform());
    // A camera assigned beforehand wins over the default.
    if (!camera3D)
        if (auto* gui3D = GameCore::Camera::CameraGui3D::Instance()) camera3D = gui3D->cameraGui3D;
    // Reparenting has to come before the canvas search, which walks up from the new parent.
    if (auto* parent = parentToSet.Get(); parent && transform()->parent() != parent) transform()->SetParent(parent, false);
    if (targetObject) targetObject3D = targetObject;
    auto* root = GetComponentInParent<RootCanvas>(true);
    // Leaving with isInited still false lets the next StartAnim or StopAnim try again.
    if (!root || !root->Canvas()) return;
    canvas2D = root->Canvas()->rectTransform();
    isInited = static_cast<bool>(canvas2D);
}

void WorldPositionHelper::StartAnim() {
    // Passing null keeps the target that is already set.
    Init(nullptr);
    isStarted = true;
}

void WorldPositionHelper::StopAnim() {
    Init(nullptr);
    isStarted = false;
}

// The result is measured from the canvas pivot: on a 1000 wide canvas with pivot 0.5, viewport x
// 0.75 gives 750 - 500 = 250.
Vector2 WorldPositionHelper::WorldToCanvasPosition(const Engine::RectTransform* canvas, const Engine::Camera* camera,
                                                   const Vector3& position) {
    if (!canvas || !camera) return {};
    Vector3 v = ViewportPointFacing(*camera, position);
    Vector2 size = canvas->sizeDelta();
    Vector2 pivot = canvas->pivot();
    return {v.x * size.x - size.x * pivot.x, v.y * size.y - size.y * pivot.y};
}

void WorldPositionHelper::LateUpdate() {
    // Both flags are needed, since StartAnim sets isStarted even when Init could not finish.
    if (!isInited || !isStarted || !rectTrans || !targetObject3D || !camera3D) return;
    rectTrans->SetAnchoredPosition(WorldToCanvasPosition(canvas2D.Get(), camera3D.Get(), targetObject3D->position()));
}

}  // namespace GameCore::UI

namespace UI {

using Engine::Vector2;
using Engine::Vector3;

// ---- DynamicUiElement ----

void DynamicUiElement::Awake() {
    rectTransform = dynamic_cast<Engine::RectTransform*>(transform());
    // With no offset the element sits exactly on its anchors, which UpdatePosition moves.
    if (auto* rect = rectTransform.Get()) rect->SetAnchoredPosition(Vector2::Zero());
    // Runs before isInited is set, so an UpdatePosition call made inside a subclass's Init does
    // nothing.
    Init();
    isInited = true;
}

void DynamicUiElement::OnEnable() { mainCamera = Engine::Camera::main(); }

void DynamicUiElement::UpdatePosition(const Vector3& worldPosition) {
    auto* rect = rectTransform.Get();
    auto* camera = mainCamera.Get();
    if (!isInited || !rect || !camera) return;
    Vector3 v = camera->WorldToViewportPoint(worldPosition);
    bool behind = v.z < 0;
    if (behind) {
        v.x = 1 - v.x;
        v.y = 1 - v.y;
    }
    if (clampToScreenEdge) {
        if (behind) {
            // Out of sight: push the point from the centre out to the screen's edge.
            Vector2 d(v.x - 0.5f, v.y - 0.5f);
            // Dividing by the longer axis keeps the direction and puts that axis on the edge:
            // (0.7, 0.6) is (0.2, 0.1) from the centre, scaled by 2.5 to (0.5, 0.25), giving (1,
            // 0.75).
            float reach = std::fmax(std::fabs(d.x), std::fabs(d.y));
            // A point straight behind has no direction to scale, so the bottom edge is used.
            if (reach < 1e-6f) d = Vector2(0, -0.5f);
            else d = d * (0.5f / reach);
            v.x = 0.5f + d.x;
            v.y = 0.5f + d.y;
        }
        // With an offset of 0.05, an edge value of 1 becomes 0.95.
        v.x = Engine::Mathf::Clamp(v.x, screenOffset, 1 - screenOffset);
        v.y = Engine::Mathf::Clamp(v.y, screenOffset, 1 - screenOffset);
    }
    Vector2 target(v.x, v.y);
    // Each call covers a tenth of the remaining way (0 to 1 goes 0.1, 0.19, ...), so the pace
    // follows the call rate.
    if (smoothMovement) target = Vector2::Lerp(rect->anchorMin(), target, 0.1f);
    // Equal anchors keep the rect's size from stretching with its parent.
    rect->SetAnchorMin(target);
    rect->SetAnchorMax(target);
}

}  // namespace UI

namespace GameCore::UI {

// Exposes the designer's settings and the start and stop calls by name; what Init and Awake work
// out, such as canvas2D or isInited, is not registered.
void RegisterTrackerTypes() {
    using ::UI::DynamicUiElement;
    using Engine::TypeRegistry;
    TypeRegistry::Class<Position3DTracker>("GameCore.UI.Position3DTracker")
        .Base<Engine::MonoBehaviour>()
        .Field<&Position3DTracker::Target3D>("Target3D");
    TypeRegistry::Class<WorldPositionHelper>("GameCore.UI.WorldPositionHelper")
        .Base<Engine::MonoBehaviour>()
        .Field<&WorldPositionHelper::parentToSet>("parentToSet")
        .Field<&WorldPositionHelper::camera3D>("camera3D")
        .Field<&WorldPositionHelper::targetObject3D>("targetObject3D")
        .Method<&WorldPositionHelper::StartAnim>("StartAnim")
        .Method<&WorldPositionHelper::StopAnim>("StopAnim");
    TypeRegistry::Class<DynamicUiElement>("UI.DynamicUiElement")
        .Base<Engine::MonoBehaviour>()
        .Field<&DynamicUiElement::clampToScreenEdge>("clampToScreenEdge")
        .Field<&DynamicUiElement::screenOffset>("screenOffset")
        .Field<&DynamicUiElement::smoothMovement>("smoothMovement")
        .Field<&DynamicUiElement::mainCamera>("mainCamera");
}

}  // namespace GameCore::UI
