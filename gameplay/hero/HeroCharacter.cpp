/*
 * Plays the hero's poses by driving three things from one call to PlayTrigger: the animator
 * trigger, a rotation tween and the blend of the hand weights. Update advances the blend while
 * isAnimating is set, and the tween's completion calls FinalizeIkPose to write the exact end
 * weights. Both read current and last, so these must be set before either runs.
 */
#include "gameplay/hero/HeroCharacter.h"

#include <algorithm>

#include "engine/runtime/Time.h"
#include "engine/scene/GameObject.h"
#include "gameplay/vehicle/Assembly.h"

namespace Scenes::Flarnow::Scripts::Hero {

Engine::Animator* HeroCharacter::animator() {
    if (!_animator) _animator = GetComponent<Engine::Animator>();
    return _animator.Get();
}

void HeroCharacter::PlayTrigger(const AnimationTrigger& trigger) {
    // A tween left running would still call FinalizeIkPose and end the new blend early.
    rotationTween.Kill();
    rotationTween = Engine::Tweens::NewSequence();
    rotationTween.Append(Engine::Tweens::LocalRotate(transform(), Engine::Quaternion::Euler(trigger.rotation),
                                                     animationDuration));
    rotationTween.SetTarget(this);
    isAnimating = true;
    animationCounter = 0;
    const bool hadPrevious = current.has_value();
    // The old pose must be saved before current is overwritten, or the blend would start from its
    // own target.
    last = current;
    current = trigger;
    // The first trigger has no pose to blend from, so its weights are written at once and
    // isAnimating drops again.
    if (hadPrevious) rotationTween.OnComplete([this] { FinalizeIkPose(); });
    else FinalizeIkPose();
    // Clearing comes before setting, since the other way round would cancel the trigger just set.
    ResetTriggers();
    if (auto* a = animator()) a->SetTrigger(trigger.name);
}

void HeroCharacter::ResetTriggers() {
    if (auto* a = animator())
        for (const AnimationTrigger* t : {&RunTrigger, &IdleTrigger, &WaveTrigger}) a->ResetTrigger(t->name);
}

void HeroCharacter::FinalizeIkPose() {
    isAnimating = false;
    if (!ik || !current) return;
    ik->leftHand.positionWeight = current->LeftHandPositionWeight;
    ik->leftHand.rotationWeight = current->LeftHandRotationWeight;
    ik->rightHand.positionWeight = current->RightHandPositionWeight;
    ik->rightHand.rotationWeight = current->RightHandRotationWeight;
}

void HeroCharacter::TriggerChangeUpdate(float progress) {
    if (!ik || !current) return;
    const AnimationTrigger& from = last ? *last : *current;
    const float p = std::clamp(progress, 0.0f, 1.0f);
    // From 0.2 to 1.0 at p = 0.5 this gives 0.6.
    auto lerp = [p](float a, float b) { return std::clamp(a + (b - a) * p, 0.0f, 1.0f); };
    ik->leftHand.positionWeight = lerp(from.LeftHandPositionWeight, current->LeftHandPositionWeight);
    ik->leftHand.rotationWeight = lerp(from.LeftHandRotationWeight, current->LeftHandRotationWeight);
    ik->rightHand.positionWeight = lerp(from.RightHandPositionWeight, current->RightHandPositionWeight);
    ik->rightHand.rotationWeight = lerp(from.RightHandRotationWeight, current->RightHandRotationWeight);
}

void HeroCharacter::Update() {
    if (!isAnimating) return;
    animationCounter += Engine::Time::deltaTime();
    // The factor 2 is 1 / animationDuration: 0.25 s gives 0.5 and 0.5 s gives 1. Change both
    // together.
    TriggerChangeUpdate(animationCounter * 2);
}

void HeroCharacter::RegisterAtBase() {
    if (auto* site = GetComponentInParent<Base>(true)) site->heroCharacter = this;
}

void HeroCharacter::UnregisterAtBase() {
    // The site is cleared only while it still points at this hero, so a hero that registered later
    // keeps its place.
    if (auto* site = GetComponentInParent<Base>(true))
        if (site->heroCharacter.Get() == this) site->heroCharacter.Reset();
}

void HeroCharacter::OnLevelReset() {
    Idle();
    RegisterAtBase();
}

void HeroCharacter::OnDestroy() {
    rotationTween.Kill();
    rotationTween = Engine::Sequence();
    UnregisterAtBase();
}

}  // namespace Scenes::Flarnow::Scripts::Hero
