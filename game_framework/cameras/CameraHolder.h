#pragma once
// The camera rig: the holder object (rig position) with nested containers
// that the game moves, turns, zooms and shakes:
//   holder -> RotatorContainer (orientation) -> ScaleContainer (zoom)
//          -> MainContainer (shake offset) -> the camera.
// Each channel (position, scale, rotation, shake) runs at most one tween; a
// new animation of a channel kills the old one first. The rig registers
// itself while enabled; INSTANCE falls back to a scene search. Position and
// scale tweens run on scaled time. Main thread only.

#include <functional>
#include <string>

#include "engine/runtime/MonoBehaviour.h"
#include "engine/ui/Camera.h"
#include "engine/tween/Tween.h"
#include "game_framework/toolbox/LevelElements.h"
#include "game_framework/toolbox/Utilities.h"

namespace GameCore::Camera {

/// A level element: the level runner calls OnInit and OnLevelReset.
class CameraHolder : public Engine::MonoBehaviour, public Game::Elements::ILevelInit, public Game::Elements::ILevelReset {
public:
    /// The registered rig, else the first found in the scene (null when none).
    static CameraHolder* INSTANCE();
    /// Position animations run only while set, unless forced.
    static bool UsePosAnimation;

    float fieldBoundX = 2.5f;
    Engine::Ref<Engine::GameObject> MainContainer;
    Engine::Ref<Engine::GameObject> ScaleContainer;
    Engine::Ref<Engine::GameObject> RotatorContainer;
    /// The camera inside the rig (its local pose is kept at level init).
    Engine::Ref<Engine::Camera> mainCam;
    /// Optional camera used to warm up rendering.
    Engine::Ref<Engine::Camera> preRenderCam;

    float FieldBoundX() const;
    float quakePower() const { return quakePower_; }
    void SetQuakePower(float value) { quakePower_ = value; }

    // ---- immediate setters (each kills its channel's tween) ----
    void SetPos(const Engine::Vector3& worldPosition);
    void SetLocalPos(const Engine::Vector3& localPosition);
    void SetScale(const Engine::Vector3& scale);
    void SetRotation(const Engine::Quaternion& worldRotation);
    /// Blends the rotator from its rotation toward Euler(x, y, z) by t (clamped 0..1).
    void SetRotation(float x, float y, float z, float t);
    void MoveTowards(const Engine::Vector3& position, float maxStep);

    Engine::Camera* MainCamera() const { return mainCam.Get(); }
    Engine::Quaternion GetRotation() const;
    Engine::Vector3 Forward() const;
    Engine::Vector3 Right() const;
    Engine::Vector3 Up() const;
    Engine::Vector3 Scale() const;
    /// A position, scale or rotation tween is playing (the shake does not count).
    bool IsPlaying() const;
    /// Everything back to identity, zero and one; every tween killed.
    void ResetTransform();

    // ---- animations ----
    void AnimateLocalPos(const Engine::Vector3& position, float duration, Engine::Ease ease = Engine::Ease::Unset,
                         bool force = false, std::function<void()> onComplete = {}, float delay = 0);
    void AnimateScale(const Engine::Vector3& scale, float duration, Engine::Ease ease = Engine::Ease::Unset,
                      float delay = 0, std::function<void()> onCompleted = {});
    void AnimateRotation(const Engine::Quaternion& rotation, float duration, Engine::Ease ease = Engine::Ease::Unset,
                         float delay = 0);
    void AnimateLocalRotation(const Engine::Vector3& euler, float duration,
                              Engine::RotateMode mode = Engine::RotateMode::Fast,
                              Engine::Ease ease = Engine::Ease::Unset, float delay = 0);
    /// Rotation, position (as the holder's local position) and scale of `target`, in-out-sine.
    void AnimateTo(const Engine::Transform* target, float duration);
    /// Shakes the main container: the amplitude rises to `power` and falls back
    /// over `duration`; the offset returns to zero at the end.
    void AnimateQuake(float power, float duration);

    // ---- text forms for animation events: comma-separated invariant numbers;
    //      a wrong count or a bad number does nothing ----
    void AnimateLocalPosText(const std::string& xyzDuration);
    void AnimateLocalPosInSine(const std::string& xyzDuration);
    void AnimateScaleText(const std::string& xyzDuration);
    void AnimateRotationText(const std::string& xyzDuration);
    void AnimateRotationBeyond360(const std::string& xyzDuration);
    void AnimateQuakeText(const std::string& powerDuration);

    /// Shows the pre-render camera for five frames, then calls back (at once without one).
    void PreRenderScene(std::function<void()> onCompleted);
    void UpdateShadows() {}

    /// Level hooks: remember and restore the main camera's local pose.
    void OnInit() override;
    void OnLevelReset() override;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    Engine::Transform* Rotator() const;
    Engine::Transform* Scaler() const;
    Engine::Routine PreRender(std::function<void()> onCompleted);

    Engine::Tween localPosTween, scaleTween, rotTween, quakeAnimation;
    Utils::TransformUtils::TransformData cameraInit;
    float quakePower_ = 0;
};

}  // namespace GameCore::Camera
