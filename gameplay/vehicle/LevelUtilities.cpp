/*
 * Turns key presses, frame updates and level hooks into actions on the level scene. The time
 * manager switches off the animators below it in Awake and from then on steps them itself, while
 * timelines are only given a speed. A physics element works in two stages: the reset hook freezes
 * the body and raises a flag, and the next FixedUpdate consumes that flag and writes back the pose
 * captured in OnInit.
 */
#include "gameplay/vehicle/LevelUtilities.h"

#include <cmath>

#include "engine/scene/GameObject.h"
#include "engine/runtime/Time.h"
#include "engine/input/Input.h"
#include "game_framework/toolbox/SceneQuery.h"
#include "gameplay/vehicle/LevelBase.h"

namespace Game {

void LevelBaseHotKeys::Awake() { _levelBase = GetComponent<LevelBase>(); }

void LevelBaseHotKeys::Update() {
    using Engine::Input;
    using Engine::KeyCode;
    // Each key reads the runner again: a hook run by an earlier key may destroy it.
    if (Input::GetKeyDown(KeyCode::R) && _levelBase) _levelBase->RestartLevel();
    if (Input::GetKeyDown(KeyCode::P) && _levelBase) _levelBase->PlayLevel();
    if (Input::GetKeyDown(KeyCode::S) && _levelBase) _levelBase->StopLevel();
    if (Input::GetKeyDown(KeyCode::Q) && _levelBase) _levelBase->GameOver();
}

}  // namespace Game

namespace Game::Scripts {

Engine::Ref<TimeManager>& TimeManager::cachedInstance() {
    static Engine::Ref<TimeManager> cached;
    return cached;
}

TimeManager* TimeManager::Instance() {
    auto& cached = cachedInstance();
    // Covers calls made before Awake has filled the cache or after OnDestroy emptied it. A failed
    // search is not remembered, so the next call searches again.
    if (!cached) cached = GameCore::Utils::FindObjectOfType<TimeManager>();
    return cached.Get();
}

void TimeManager::SetGameplayTimeScale(float value) {
    if (std::isfinite(value)) gameplayTimeScale = value;
}

void TimeManager::Awake() {
    // The last manager to wake takes the cache, replacing an earlier one.
    cachedInstance() = this;
    animators.clear();
    for (Engine::Animator* animator : GetComponentsInChildren<Engine::Animator>(true)) {
        animator->SetEnabled(false);
        // Disabled before it was ever enabled, it would not have entered its first state.
        if (animator->currentState().empty() && !animator->defaultState.empty()) animator->Play(animator->defaultState);
        animators.emplace_back(animator);
    }
    directors.clear();
    for (Engine::PlayableDirector* director : GetComponentsInChildren<Engine::PlayableDirector>(true))
        directors.emplace_back(director);
}

void TimeManager::Update() {
    // With a frame of 0.02 s and a scale of 0.5 the animators advance 0.01 s. Directors get the
    // bare scale instead, since they take a speed and not a time step.
    const float step = Engine::Time::deltaTime() * gameplayTimeScale;
    for (auto& animator : animators)
        if (animator) animator->Advance(step);
    for (auto& director : directors)
        if (director) director->SetRootPlayableSpeed(0, gameplayTimeScale);
}

void TimeManager::OnDestroy() {
    // Destroying a manager that was already replaced must leave its successor cached.
    if (cachedInstance().Get() == this) cachedInstance().Reset();
}

}  // namespace Game::Scripts

namespace GameplayUtils {

void ReparentAfterStart::OnLevelStart() { transform()->SetParent(newPapa.Get(), true); }

}  // namespace GameplayUtils

namespace Game::Elements {

void PhysicElement::OnInit() {
    _rigidBody = GetComponentInChildren<Engine::Rigidbody>(true);
    if (!_rigidBody) return;
    initPos = _rigidBody->position();
    initRot = _rigidBody->rotation();
    initConstraints = _rigidBody->constraints();
}

void PhysicElement::OnLevelStart() {
    if (_rigidBody) _rigidBody->SetIsKinematic(false);
}

void PhysicElement::OnLevelReset() {
    if (!_rigidBody) return;
    restoreRigidBody = true;
    _rigidBody->SetIsKinematic(true);
    // Lifted for the move back; FixedUpdate sets the recorded constraints again after its two move
    // calls.
    _rigidBody->SetConstraints(Engine::RigidbodyConstraints::None);
}

void PhysicElement::FixedUpdate() {
    if (!restoreRigidBody) return;
    restoreRigidBody = false;
    if (!_rigidBody) return;
    _rigidBody->MovePosition(initPos);
    _rigidBody->MoveRotation(initRot);
    _rigidBody->SetConstraints(initConstraints);
    _rigidBody->SetVelocity(Engine::Vector3{});
    _rigidBody->SetAngularVelocity(Engine::Vector3{});
    RigidBodyRestored();
}

}  // namespace Game::Elements

namespace Game::Elements::ElementsTriggers {

void EventsElementTrigger::OnLevelReset() {
    // Cleared first, so a listener that reads Triggered() during the event already gets false.
    triggered = false;
    PropagateEvent(&Reseted);
}

void EventsElementTrigger::PropagateEvent(const Engine::DesignerEvent* event) const {
    if (event && !event->Empty()) event->Invoke();
}

}  // namespace Game::Elements::ElementsTriggers
