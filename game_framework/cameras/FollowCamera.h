#pragma once
// The flight follow camera: stepped with the physics, it moves the camera rig
// toward a focus point on the vehicle's root part, pushes the focus point ahead
// as the vehicle gains speed, and turns the rig toward a configured
// orientation. The vehicle is found through hooks the gameplay layer installs
// (the root part's focus and body at the countdown, the engine's top speed at
// launch). Main thread only.

#include <functional>

#include "engine/runtime/MonoBehaviour.h"
#include "engine/physics/Rigidbody.h"
#include "game_framework/GameState.h"
#include "game_framework/toolbox/LevelElements.h"

namespace GameCore::Camera {

class CameraHolder;

/// A level element: the level runner calls OnInit and OnLevelReset.
class CameraGameplayBehaviour : public Engine::MonoBehaviour,
                                public Game::Elements::ILevelInit,
                                public Game::Elements::ILevelReset {
public:
    struct FollowTarget {
        Engine::Transform* focus = nullptr;
        Engine::Rigidbody* body = nullptr;
    };
    /// The root part's camera focus and input body; installed by the gameplay layer.
    static std::function<FollowTarget()> FindFollowTarget;
    /// The built vehicle's top speed; installed by the gameplay layer.
    static std::function<float()> BuiltMaxSpeed;

    Engine::Ref<Engine::Transform> transformToFollow;
    bool moveTranformToFollowObj = true;
    float transformToFollowMaxHigh = 13;
    Engine::Ref<Engine::Rigidbody> baseRB;
    /// Speed at which the speed ratio reaches 1 (a ratio of 0 when not positive).
    float maxSpeed = 0;
    Engine::Ref<CameraHolder> camHolder;
    Engine::Vector3 posOffset;
    Engine::Vector3 rotOffset;
    float speed = 5;
    bool isActive = false;
    float lastPercent = 0;
    float waitTime = 0.5f;
    float lastZRotLimit = 0;

    /// Level hooks.
    void OnInit() override;
    void OnLevelReset() override;
    void Activate() { isActive = true; }
    /// rotOffset, with a roll strictly between 10 and 350 degrees replaced by the last accepted one.
    Engine::Vector3 CalculateNextRotation();

    void OnStateChanged(GameState state, const StateArgs& args);
    void OnEnable() override;
    void OnDisable() override;
    void FixedUpdate() override;
};

}  // namespace GameCore::Camera
