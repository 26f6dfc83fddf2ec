#pragma once
// The hero: the animated figure on the build site. It plays named animator
// triggers, turns to a pose rotation per trigger and blends the hand weights
// of its full-body inverse-kinematics solver from the previous trigger's
// values to the new ones over half a second. It registers at the build site
// it stands on. Main thread only.

#include <optional>
#include <string>

#include "engine/math/Math.h"
#include "engine/media/Media.h"
#include "engine/runtime/MonoBehaviour.h"
#include "engine/tween/Tween.h"
#include "gameplay/vehicle/LevelElements.h"

namespace Scenes::Flarnow::Scripts::Hero {

/// The stand-in of the full-body inverse-kinematics solver: a position and a
/// rotation weight (0..1) for each hand's limb solver.
class FullBodyBipedIK : public Engine::MonoBehaviour {
public:
    struct Limb {
        float positionWeight = 0;
        float rotationWeight = 0;
    };
    Limb leftHand, rightHand;
};

class HeroCharacter : public Engine::MonoBehaviour,
                      public Game::Elements::ILevelInit,
                      public Game::Elements::ILevelReset {
public:
    struct AnimationTrigger {
        std::string name;
        Engine::Vector3 rotation;  ///< local Euler angles, degrees
        float RightHandPositionWeight = 0;
        float RightHandRotationWeight = 0;
        float LeftHandPositionWeight = 0;
        float LeftHandRotationWeight = 0;
    };
    static constexpr float animationDuration = 0.5f;

    AnimationTrigger RunTrigger, IdleTrigger, WaveTrigger;
    Engine::Ref<FullBodyBipedIK> ik;

    Engine::Animator* animator();
    const AnimationTrigger* Current() const { return current ? &*current : nullptr; }
    bool IsAnimating() const { return isAnimating; }
    const Engine::Sequence& RotationTween() const { return rotationTween; }

    void Wave() { PlayTrigger(WaveTrigger); }
    void Idle() { PlayTrigger(IdleTrigger); }
    void Run() { PlayTrigger(RunTrigger); }
    void Fly() { PlayTrigger(IdleTrigger); }
    void PlayTrigger(const AnimationTrigger& trigger);
    void FinalizeIkPose();
    /// The four hand weights from the last trigger's towards the current one's, by `progress` (clamped to 0..1).
    void TriggerChangeUpdate(float progress);
    void ResetTriggers();
    void RegisterAtBase();
    void UnregisterAtBase();
    void AnimationCompleted() {}

    void OnInit() override { RegisterAtBase(); }
    void OnLevelReset() override;
    void Update() override;
    void OnDestroy() override;

private:
    Engine::Ref<Engine::Animator> _animator;
    Engine::Sequence rotationTween;
    std::optional<AnimationTrigger> current, last;
    bool isAnimating = false;
    float animationCounter = 0;
};

}  // namespace Scenes::Flarnow::Scripts::Hero
