/*
 * Steps the follow camera through a level: a reset puts it on hold, the countdown state finds the
 * target, the gameplay state reads the top speed and starts the motion. From then on each physics
 * step turns the target's velocity into a speed ratio, which drives the focus point, the rig's
 * offset and the pace of both. The rig itself is the shared CameraHolder, so this component moves
 * that object and not its own transform.
 */
#include "game_framework/cameras/FollowCamera.h"

#include <algorithm>

#include "engine/runtime/Time.h"
#include "engine/math/Mathf.h"
#include "game_framework/GameController.h"
#include "game_framework/cameras/CameraHolder.h"

namespace GameCore::Camera {

using Engine::Mathf;
using Engine::Quaternion;
using Engine::Vector3;

// May be left empty: the countdown then yields a null focus and FixedUpdate returns early.
std::function<CameraGameplayBehaviour::FollowTarget()> CameraGameplayBehaviour::FindFollowTarget;
std::function<float()> CameraGameplayBehaviour::BuiltMaxSpeed;

void CameraGameplayBehaviour::OnInit() {
    isActive = false;
    camHolder = CameraHolder::INSTANCE();
}

void CameraGameplayBehaviour::OnLevelReset() {
    waitTime = 0.5f;
    moveTranformToFollowObj = true;
    transform()->SetRotation(Quaternion::Identity());
    isActive = false;
}

void CameraGameplayBehaviour::OnEnable() {
    GameController::OnGameStateChangedEvent.Add(this, &CameraGameplayBehaviour::OnStateChanged);
}

void CameraGameplayBehaviour::OnDisable() {
    GameController::OnGameStateChangedEvent.Remove(this, &CameraGameplayBehaviour::OnStateChanged);
}

void CameraGameplayBehaviour::OnStateChanged(GameState state, const StateArgs& /*args*/) {
    if (state == GameState::GAMEPLAY_COUNTDOWN) {
        FollowTarget target = FindFollowTarget ? FindFollowTarget() : FollowTarget{};
        transformToFollow = target.focus;
        transformToFollowMaxHigh = 13;
        // Clears the forward push left on the focus, so that it starts again from its parent's
        // origin.
        if (target.focus) target.focus->SetLocalPosition(Vector3::Zero());
        baseRB = target.body;
    } else if (state == GameState::GAMEPLAY) {
        maxSpeed = BuiltMaxSpeed ? BuiltMaxSpeed() : 0;
        isActive = true;
    }
}

Vector3 CameraGameplayBehaviour::CalculateNextRotation() {
    Vector3 e = rotOffset;
    if (e.z > 10 && e.z < 350) e.z = lastZRotLimit;
    lastZRotLimit = e.z;
    return e;
}

void CameraGameplayBehaviour::FixedUpdate() {
    if (!isActive || !transformToFollow) return;
    const float dt = Engine::Time::fixedDeltaTime();
    // Counts down only while active and with a target, so the half second set by the reset runs
    // from launch, not from the reset.
    waitTime -= dt;
    if (waitTime > 0) return;

    Vector3 velocity = baseRB ? baseRB->velocity() : Vector3::Zero();
    Vector3 direction = velocity.Normalized();
    if (Mathf::Approximately(direction.y, -1) && Mathf::Approximately(direction.x, 0) &&
        Mathf::Approximately(direction.z, 0))
        return;  // straight free fall: hold the camera

    float p = maxSpeed > 0 ? std::min(velocity.Magnitude() / maxSpeed, 1.0f) : 0.0f;
    // Rises with the ratio but holds its peak while slowing, until the ratio drops under 0.4.
    // Ratios of 0.9, 0.6 and 0.3 give 0.9, 0.9 and 0.3, which keeps the camera from pulling in at
    // each small loss of speed.
    if (lastPercent < p || p < 0.4f) lastPercent = p;
    // Between half and full speed: with speed 5, 2.5 units per second at rest and 5 at top speed.
    const float move = (p * 0.5f + 0.5f) * speed;

    if (moveTranformToFollowObj) {
        Vector3 local = transformToFollow->localPosition();
        local.z = Mathf::MoveTowards(local.z, transformToFollowMaxHigh * lastPercent, move * dt);
        transformToFollow->SetLocalPosition(local);
    }

    CameraHolder* rig = camHolder ? camHolder.Get() : CameraHolder::INSTANCE();
    if (!rig) return;
    // A fifth of the offset remains at a ratio of 0; the whole of it applies at 1.
    Vector3 goal = transformToFollow->position() + posOffset * (lastPercent * 0.8f + 0.2f);
    // Written directly: a running position tween of the rig goes on.
    rig->transform()->SetPosition(Vector3::MoveTowards(rig->transform()->position(), goal, move * dt));

    // The Lerp covers a share of the remaining angle per step: a 0.02 s step at speed 5 covers a
    // tenth.
    Quaternion target = Quaternion::Euler(CalculateNextRotation());
    if (CameraHolder* registered = CameraHolder::INSTANCE())
        registered->SetRotation(Quaternion::Lerp(registered->GetRotation(), target, dt * speed));
}

}  // namespace GameCore::Camera
