/*
 * Keeps one registered 3D interface camera that other code can reach. Creation registers the
 * object and settles which camera component it uses; the accessor falls back to a scene search for
 * callers that come before that.
 */
#include "ui/windows/CameraGui3D.h"

#include "engine/core/Debug.h"
#include "engine/runtime/Runtime.h"
#include "engine/core/TypeRegistry.h"
#include "game_framework/toolbox/SceneQuery.h"

namespace GameCore::Camera {

Engine::Ref<CameraGui3D>& CameraGui3D::instance() {
    static Engine::Ref<CameraGui3D> registered;
    return registered;
}

CameraGui3D* CameraGui3D::Instance() {
    // A camera found by search is returned but not stored, so the search repeats until Awake has
    // registered one.
    if (auto* registered = instance().Get()) return registered;
    if (auto* found = GameCore::Utils::FindObjectOfType<CameraGui3D>()) return found;
    Engine::Debug::LogError("CameraGui3D not found!");
    return nullptr;
}

void CameraGui3D::Awake() {
    UiAnimation::Awake();
    // Registers before the early return below, so an object whose camera was already assigned is
    // registered too.
    instance() = this;
    if (cameraGui3D) return;
    cameraGui3D = GetComponent<Engine::Camera>();
    if (!cameraGui3D) cameraGui3D = GetComponentInChildren<Engine::Camera>(true);
}

void RegisterCameraGui3DTypes() {
    Engine::TypeRegistry::Class<CameraGui3D>("GameCore.Camera.CameraGui3D")
        .Base<GameCore::UI::UiAnimation>()
        .Field<&CameraGui3D::cameraGui3D>("cameraGui3D");
}

}  // namespace GameCore::Camera
