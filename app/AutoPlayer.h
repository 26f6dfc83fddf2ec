#pragma once
// The headless player: it looks at the screen the way a person would and acts
// through the same input the touch screen gives — taps on the visible,
// interactable buttons of the current screen and a held drag on the flight
// joystick. It acts at most every few frames so that panels finish their
// show animations first, as a person waits for a screen to settle.

#include "engine/GameObject.h"
#include "engine/math/Vector2.h"

namespace Flarnow {

class AutoPlayer {
public:
    AutoPlayer();
    ~AutoPlayer();
    AutoPlayer(const AutoPlayer&) = delete;
    AutoPlayer& operator=(const AutoPlayer&) = delete;

    /// Runs after each frame's late update; actions take effect in the next frame's input phase.
    void Tick();

private:
    /// Presses the screen at `point`; released in the next frame.
    void TapAt(Engine::Vector2 point);
    bool TapObject(Engine::GameObject* target);
    bool TapMapLevel();
    void Steer();
    void ReleaseStick();

    int systemId_ = 0;
    int waitFrames_ = 0;
    bool fingerDown_ = false;  // a tap in progress: release next frame
    Engine::Vector2 tapPoint_;
    bool steering_ = false;
    Engine::Vector2 stickCentre_;
    int steerFrames_ = 0;
};

/// Whether a person would see and be able to press the object: active, not
/// faded out, and (when it has a selectable) interactable.
bool IsPressable(Engine::GameObject* object);
/// The centre of the object's rect on the screen.
Engine::Vector2 ScreenCentre(Engine::GameObject* object);

}  // namespace Flarnow
