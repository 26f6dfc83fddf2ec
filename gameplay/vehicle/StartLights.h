#pragma once
// The launch countdown: each time the component becomes enabled it runs the
// lights (all white, first red, second red, all green, one `pauseTimer` wait
// of scaled time after each), then hides lights and borders and launches the
// level. A restart stops a countdown that is still running and shows lights
// and borders again. The scene enables it on GAMEPLAY_COUNTDOWN.

#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/runtime/MonoBehaviour.h"
#include "engine/math/Color.h"
#include "engine/ui/Graphic.h"
#include "gameplay/vehicle/LevelElements.h"

namespace GameplayUtils {

class StartLights : public Engine::MonoBehaviour, public Game::Elements::ILevelReset {
public:
    /// At least two light images, coloured by the countdown.
    std::vector<Engine::Ref<Engine::Image>> lights;
    std::vector<Engine::Ref<Engine::Image>> borders;
    float pauseTimer = 1;  ///< seconds of scaled time between two steps, > 0

    /// The colour of light `index` (white for a missing one).
    Engine::Color LightColor(size_t index) const;
    bool IsCountingDown() const { return lightsRoutine.IsRunning(); }

    void OnEnable() override;
    void OnDisable() override;
    void OnLevelReset() override;

private:
    Engine::Routine Countdown();
    void Paint(size_t index, const Engine::Color& color);
    void ShowAll(bool visible);
    Engine::Coroutine lightsRoutine;
};

}  // namespace GameplayUtils
