#pragma once
// Camera poses per game-state transition. A pose object lists the transitions
// at which the rig glides to it; when the game controller announces that the
// state is about to change, the first matching transition of every pose is
// applied, vetoed changes included. Several poses may match: on each channel
// the last one applied wins. Main thread only.

#include <any>
#include <optional>
#include <vector>

#include "engine/runtime/MonoBehaviour.h"
#include "engine/tween/Ease.h"
#include "game_framework/GameState.h"
#include "game_framework/toolbox/Singletons.h"

namespace GameCore::GameCamera {

/// One transition of a pose; ANY in `from` or `to` matches every state.
struct Transition {
    GameState from = GameState::ANY;
    GameState to = GameState::ANY;
    float duration = 1;

    bool Matches(GameState current, GameState next) const {
        return (from == GameState::ANY || from == current) && (to == GameState::ANY || to == next);
    }
};

/// A pose of the rig: its own world position, rotation and local scale.
class GameStateCameraController : public Engine::MonoBehaviour {
public:
    bool AnimatePosition = true;
    bool AnimateRotation = true;
    bool AnimateScale = false;
    std::vector<Transition> transitions;
    /// Easing of the position tween.
    Engine::Ease tweenEase = Engine::Ease::InOutSine;
    /// Start delay in seconds, applied when positive.
    float delay = 0;

    /// The transition chosen at the last announcement, or null.
    const Transition* CurrentTransition() const { return current_ ? &*current_ : nullptr; }

    void OnGameStateWillChange(GameState current, GameState next, bool& preventChange);
    /// Tweens the rig's enabled channels to this pose (nothing without a current transition).
    void ApplyTransition();
    void Refresh() { ApplyTransition(); }

    void OnEnable() override;
    void OnDisable() override;

private:
    std::optional<Transition> current_;
};

}  // namespace GameCore::GameCamera

namespace GameCore::Camera {

/// The scene's pose group: re-applies the poses after the level moved its content.
class CameraPerStateGroup : public Utils::Singletons::SceneSingleton<CameraPerStateGroup> {
public:
    std::vector<Engine::Ref<GameCamera::GameStateCameraController>> cameras;

    void Awake() override;
    /// Applies the current transition of every collected pose, in order.
    void RefreshCameras();
};

/// An argument a state change may carry (the transitions keep their own durations).
class CameraGameStateChangeSettings {
public:
    explicit CameraGameStateChangeSettings(float multiplier) : cameraDurationChangeMultipler(multiplier) {}
    float CameraDurationChangeMultipler() const { return cameraDurationChangeMultipler; }

private:
    float cameraDurationChangeMultipler;
};

}  // namespace GameCore::Camera
