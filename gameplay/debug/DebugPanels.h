#pragma once
// Developer panels and tools placed in debug scenes and templates: a panel
// that loads any world's level, a panel that restarts the level at a chosen
// chunk, a key that toggles an object, markers hidden outside debug use, a
// pointer image for screen captures, a rigid-body thrust test and the engine
// speed panel. None of them is reached from the game's own flow; buttons,
// keys and editor-wired events call them. Main thread only.

#include "engine/runtime/MonoBehaviour.h"
#include "engine/input/Input.h"
#include "engine/math/Math.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Label.h"
#include "engine/ui/Controls.h"
#include "engine/media/Rendering.h"
#include "game_framework/GameState.h"
#include <string>

namespace GameplayUtils::Debug {

/// Loads a chosen level of a chosen world (the current world stays as it is).
class LoadLevel : public Engine::MonoBehaviour {
public:
    int worldIndex = 0;
    int levelIndex = 0;
    Engine::Ref<Engine::Label> worldLabel;
    Engine::Ref<Engine::Label> levelLabel;
    Engine::Ref<Engine::GameObject> window;

    void Toggle();
    void NextWorld();
    void PreviousWorld();
    void NextLevel();
    void PreviousLevel();
    void Load();
    void RefreshLabels();

    void Awake() override;

private:
    int WorldsCount() const;
    int LevelsCount() const;
};

/// Restarts the level at a chosen chunk.
class LoadChunk : public Engine::MonoBehaviour {
public:
    int chunkIndex = 0;
    Engine::Ref<Engine::Label> chunkLabel;
    Engine::Ref<Engine::GameObject> window;

    void Toggle();
    void Next();
    void Previous();
    /// Restarts the level at chunkIndex. The restart's stop counts a pass of
    /// the chunk the level was on; the level then starts at the chosen chunk.
    void Load();
    void RefreshLabel();

    void Awake() override;
};

/// A labelled slider over a range: its value maps the slider's 0..1 onto min..max.
class DebugSliderField : public Engine::MonoBehaviour {
public:
    float min = 0, max = 1;
    Engine::Ref<Engine::Slider> slider;
    Engine::Ref<Engine::Label> text;
    std::string textFormat = "{0}";
    /// A change made on the slider, with the value in min..max.
    Engine::Event<float> ValueChanged;

    float Value() const;
    /// Shows `value` with `format` without raising ValueChanged.
    void SetValue(float value, const std::string& format);

    void Awake() override;
    void OnDestroy() override;

private:
    void SliderChanged(float t);
    void Show(float value);
};

/// Hides its object when created: content only for debug use.
class ShowInDebug : public Engine::MonoBehaviour {
public:
    void Awake() override;
};

}  // namespace GameplayUtils::Debug

namespace Game::Scripts {

/// An image that follows the pointer while it is held (shown in screen captures).
class MouseHand : public Engine::MonoBehaviour {
public:
    Engine::Ref<Engine::Image> image;
    Engine::Vector3 startPos;

    void Awake() override;
    void Update() override;

private:
    void Move();
};

}  // namespace Game::Scripts

namespace Scenes::Flarnow::Scripts {

/// A trail of the build site's flight, and a copy of it kept as a line on request.
class BaseDebugTrail : public Engine::MonoBehaviour {
public:
    static constexpr float TrailTime = 100;  ///< seconds
    Engine::Ref<Engine::TrailRenderer> trailRenderer;

    void SaveTrajectory();
    void Awake() override;
    void OnDestroy() override;

private:
    void OnStateChanged(GameCore::GameState state, const GameCore::StateArgs& args);
};

}  // namespace Scenes::Flarnow::Scripts

namespace GameCore::Camera {
class CameraGameplayBehaviour;
}

/// Flips the flight camera to the other side: rotation offset y -90 when on, 90 when off, position offset x mirrored.
class CamFlipDebug : public Engine::MonoBehaviour {
public:
    Engine::Ref<Engine::Toggle> flipToggle;
    Engine::Ref<GameCore::Camera::CameraGameplayBehaviour> cgb;
    void OnEnable() override;
    void OnDisable() override;

private:
    void Flipped(bool on);
};

/// Tunes the flight camera's rotation offset x with a slider.
class CamRotDebug : public Engine::MonoBehaviour {
public:
    Engine::Ref<Engine::Slider> rotSlider;
    Engine::Ref<Engine::Label> rotValue;
    Engine::Ref<GameCore::Camera::CameraGameplayBehaviour> cgb;
    void OnEnable() override;
    void Update() override;
};

/// Tunes the flight camera's position offset y with a slider.
class CamScaleDebug : public Engine::MonoBehaviour {
public:
    Engine::Ref<Engine::Slider> ySlider;
    Engine::Ref<Engine::Label> yValue;
    Engine::Ref<GameCore::Camera::CameraGameplayBehaviour> cgb;
    void OnEnable() override;
    void Update() override;
};

/// Does nothing: a placeholder button of the debug panel.
class DesiredStatsDebugButton : public Engine::MonoBehaviour {
public:
    void Awake() override;
    void OnDestroy() override;
    void SetDesiredStats() {}
};

/// Flips the activity of `target` whenever `toggleKey` goes down.
class ObjectActivator : public Engine::MonoBehaviour {
public:
    Engine::KeyCode toggleKey = Engine::KeyCode::None;
    Engine::Ref<Engine::GameObject> target;
    void Update() override;
};

/// The space key frees the body and pushes it along forcePoint's forward for 1 s, then freezes it.
class RigidBodyTests : public Engine::MonoBehaviour {
public:
    Engine::Ref<Engine::Rigidbody> rigidbody;
    Engine::Ref<Engine::Transform> forcePoint;
    bool isStarted = false;
    float counter = 0;  ///< seconds since the test began
    float force = 1;    ///< multiple of the gravity's strength

    void Start() override;
    void Update() override;
    void FixedUpdate() override;
};

/// Its per-frame step does nothing.
class CenterOfMassGUI : public Engine::MonoBehaviour {
public:
    Engine::Ref<Engine::Rigidbody> rb;
    void Update() override {}
};

/// Shows the built vehicle's engine top speed and moves it by 5 per tap.
class MaxSpeedDebug : public Engine::MonoBehaviour {
public:
    static constexpr float Step = 5;  ///< m/s per tap
    Engine::Ref<Engine::Button> lessButton;
    Engine::Ref<Engine::Button> moreButton;
    Engine::Ref<Engine::Label> speedValue;

    void LowerMaxSpeed();
    void IncreaseMaxSpeed();
    void Show();

    void OnEnable() override;
    void OnDisable() override;
};

namespace Gameplay {
void RegisterDebugTypes();
}  // namespace Gameplay
