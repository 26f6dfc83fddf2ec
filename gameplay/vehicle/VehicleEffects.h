#pragma once
// What shows that a vehicle works: engine parts pulse a blend shape, switch an
// animator on and off or spin while the player holds the stick (the stick is
// at rest when both axes are exactly 0), and wheels smoke and leave skid marks
// when they slide sideways on the ground (layer 12). Headless these drive the
// engine's skinned meshes, animators, particle systems and trail renderers,
// whose state tests read.
//
// Skid marks come from the scene's pool and are bounded: the pool hands out at
// most `maxMarks` at once (a new slide then takes back the oldest mark), and
// every restart of the level collects them. Main thread only.

#include <optional>

#include "engine/media/Media.h"
#include "engine/media/Rendering.h"
#include "engine/media/SkinnedMesh.h"
#include "engine/physics/Rigidbody.h"
#include "engine/runtime/MonoBehaviour.h"
#include "engine/tween/Tween.h"
#include "game_framework/toolbox/Pool.h"
#include "game_framework/toolbox/Singletons.h"
#include "gameplay/vehicle/LevelElements.h"

namespace Zandrel::Scripts::Parts::Utils {

/// Whether the scene's stick is missing or at rest (both axes exactly 0).
bool StickAtRest();

/// Blend shape 0 swings 0 → 100 → 0 once a second while the stick is held and
/// fades back to 0 over 0.5 s once it is released.
class BlendshapeEngine : public Engine::MonoBehaviour {
public:
    Engine::Ref<Engine::SkinnedMeshRenderer> animatedMesh;
    Engine::Tween t;
    bool trigerAnim = true;
    float actualBlendValue = 0;

    void TrigAnim() { trigerAnim = true; }
    /// Whether a fade-out is running.
    bool FadingOut() const { return fadingOut && t.IsActive(); }

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Pulse();
    void FadeOut();
    bool fadingOut = false;
};

/// Fires the animator trigger "On" once per hold of the stick and "Off" once per release.
class AnimationEngine : public Engine::MonoBehaviour {
public:
    Engine::Ref<Engine::Animator> animator;
    bool trigerAnim = true;

    void Awake() override;
    void Update() override;
};

/// Spins while the stick is held.
class FanEngine : public Engine::MonoBehaviour {
public:
    Engine::Vector3 localRotationSpeed;
    Engine::Vector3 worldRotationSpeed;
    bool unscaledTime = false;
    bool isActive = false;

    void Update() override;
};

}  // namespace Zandrel::Scripts::Parts::Utils

namespace Game::Gameplay::Vehicle {

class SkidMark : public GameCore::Utils::Pool::SceneObjectPoolItem {
public:
    Engine::Ref<Engine::TrailRenderer> trail;
    /// The wheel that took the mark last (a mark taken back goes to a new wheel).
    const void* holder = nullptr;
    void Init(ReturningToPool onReturned) override;
};

/// The scene's skid marks.
class SkidMarksPool : public GameCore::Utils::Singletons::SceneSingleton<SkidMarksPool>,
                      public ::Game::Elements::ILevelReset {
public:
    GameCore::Utils::Pool::SceneObjectPool<SkidMark> pool;
    /// Marks handed out at once at most (at least 1).
    int maxMarks = 16;

    /// A mark for a new slide: a free one, else a new copy while fewer than
    /// maxMarks are out, else the oldest handed-out mark taken back. Null
    /// without any mark to copy.
    SkidMark* TakeMark();
    /// Every handed-out mark back to the pool.
    void Restore();
    /// Every mark the pool holds (parked and handed out).
    int TotalMarks() const { return static_cast<int>(pool.AllItems().size()); }

    void Awake() override;
    void OnLevelReset() override { Restore(); }
};

}  // namespace Game::Gameplay::Vehicle

namespace Zandrel::Scripts::Parts::SpecificParts {

/// Smoke and a skid mark while the wheel slides sideways faster than 25 m/s on the ground.
class WheelPartSmoke : public Engine::MonoBehaviour {
public:
    static constexpr float SlideSpeed = 25;
    Engine::Ref<Engine::ParticleSystem> smoke;
    Engine::Ref<Engine::Rigidbody> rigidbody;
    Engine::Ref<Game::Gameplay::Vehicle::SkidMark> currentSkidMark;
    bool isSkidMarkCleared = false;

    /// Whether a sideways speed (in the body's own axes) smokes.
    static bool Slides(const Engine::Vector3& localVelocity) { return std::fabs(localVelocity.x) > SlideSpeed; }

    void Awake() override;
    void FixedUpdate() override;

private:
    void StartSmoke();
    void StopSmoke();
};

}  // namespace Zandrel::Scripts::Parts::SpecificParts
