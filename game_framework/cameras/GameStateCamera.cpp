/*
 * Chooses a camera pose when a state change is announced and hands it to the shared rig as tweens.
 * Each pose remembers its chosen transition, which lets the group replay the poses later without a
 * new announcement. The group collects its poses once, on waking, and replays them in that order.
 */
#include "game_framework/cameras/GameStateCamera.h"

#include "game_framework/GameController.h"
#include "game_framework/cameras/CameraHolder.h"

namespace GameCore::GameCamera {

void GameStateCameraController::OnEnable() {
    GameController::OnGameStateWillChange.Add(this, &GameStateCameraController::OnGameStateWillChange);
}

void GameStateCameraController::OnDisable() {
    GameController::OnGameStateWillChange.Remove(this, &GameStateCameraController::OnGameStateWillChange);
}

void GameStateCameraController::OnGameStateWillChange(GameState current, GameState next, bool& /*preventChange*/) {
    // Cleared first, so a change that matches nothing leaves the pose idle and a later refresh
    // skips it.
    current_.reset();
    for (const Transition& transition : transitions) {
        if (transition.Matches(current, next)) {
            // The first match wins, so an entry with ANY on both sides hides those listed after
            // it. Stored as a copy, it survives edits to the list.
            current_ = transition;
            break;
        }
    }
    ApplyTransition();
}

void GameStateCameraController::ApplyTransition() {
    if (!current_) return;
    Camera::CameraHolder* rig = Camera::CameraHolder::INSTANCE();
    if (!rig) return;
    const float duration = current_->duration;
    // tweenEase shapes the position alone; rotation and scale use a fixed in-out sine.
    if (AnimatePosition) rig->AnimateLocalPos(transform()->position(), duration, tweenEase, false, {}, delay);
    if (AnimateRotation)
        rig->AnimateLocalRotation(transform()->rotation().EulerAngles(), duration, Engine::RotateMode::Fast,
                                  Engine::Ease::InOutSine, delay);
    if (AnimateScale) rig->AnimateScale(transform()->localScale(), duration, Engine::Ease::InOutSine, delay);
}

}  // namespace GameCore::GameCamera

namespace GameCore::Camera {

namespace {
/// Whether `object` and its parents up to `top` are switched on (their hierarchy
/// may still be waking, so activeInHierarchy is not yet reliable).
bool ActiveUnder(const Engine::GameObject* object, const Engine::Transform* top) {
    // Stops short of `top`, so the group's own switch is not consulted.
    for (const Engine::Transform* t = object->transform(); t && t != top; t = t->parent())
        if (!t->gameObject()->activeSelf()) return false;
    return true;
}
}  // namespace

// Poses switched off at this moment, or lying under a switched-off parent, stay out of the list
// even if they are switched on later.
void CameraPerStateGroup::Awake() {
    SceneSingleton::Awake();
    cameras.clear();
    for (auto* pose : GetComponentsInChildren<GameCamera::GameStateCameraController>(true))
        if (ActiveUnder(pose->gameObject(), transform())) cameras.emplace_back(pose);
}

void CameraPerStateGroup::RefreshCameras() {
    for (auto& pose : cameras)
        if (pose) pose->ApplyTransition();
}

}  // namespace GameCore::Camera
