#pragma once
// The 3D interface camera: shown and hidden with the game state like any
// animated panel (it is a UiAnimation), and found by the interface pieces
// that place objects in front of it.

#include "engine/ui/Camera.h"
#include "ui/windows/UiAnimation.h"

namespace GameCore::Camera {

class CameraGui3D : public GameCore::UI::UiAnimation {
public:
    Engine::Ref<Engine::Camera> cameraGui3D;

    /// The registered camera, else one found in the scene; null (with the error
    /// "CameraGui3D not found!") when there is none.
    static CameraGui3D* Instance();

    /// Runs the animation's creation hook, registers itself and, when no camera
    /// was set, takes the one on its object or else the first among its
    /// children (inactive ones included).
    void Awake() override;

private:
    static Engine::Ref<CameraGui3D>& instance();
};

void RegisterCameraGui3DTypes();

}  // namespace GameCore::Camera
