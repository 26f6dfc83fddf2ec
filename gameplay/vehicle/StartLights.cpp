/*
 * Plays a timed light sequence as a coroutine and starts the level at its end. Enabling begins the
 * sequence from the top, while disabling or a level reset stops it, so it launches only after all
 * four waits have passed. A reset shows the images again but starts no new countdown.
 */
#include "gameplay/vehicle/StartLights.h"

#include "gameplay/vehicle/LevelBase.h"

namespace GameplayUtils {

void StartLights::OnEnable() {
    // Stopping first keeps two countdowns from overlapping and launching twice.
    lightsRoutine.Stop();
    lightsRoutine = StartCoroutine(Countdown());
}

void StartLights::OnDisable() { lightsRoutine.Stop(); }

void StartLights::OnLevelReset() {
    // A countdown still running would launch a vehicle that is no longer there.
    lightsRoutine.Stop();
    ShowAll(true);
}

// With pauseTimer 1 the colour steps fall at 0, 1, 2 and 3 s and the launch at 4 s.
Engine::Routine StartLights::Countdown() {
    for (size_t i = 0; i < lights.size(); ++i) Paint(i, Engine::Color::White());
    co_await Engine::Wait::Seconds(pauseTimer);
    Paint(0, Engine::Color::Red());
    co_await Engine::Wait::Seconds(pauseTimer);
    Paint(1, Engine::Color::Red());
    co_await Engine::Wait::Seconds(pauseTimer);
    for (size_t i = 0; i < lights.size(); ++i) Paint(i, Engine::Color::Green());
    co_await Engine::Wait::Seconds(pauseTimer);
    ShowAll(false);
    if (Game::LevelBase* level = Game::LevelBase::instance()) level->PlayLevel();
}

Engine::Color StartLights::LightColor(size_t index) const {
    return index < lights.size() && lights[index] ? lights[index]->GetColor() : Engine::Color::White();
}

void StartLights::Paint(size_t index, const Engine::Color& color) {
    if (index < lights.size() && lights[index]) lights[index]->SetColor(color);
}

void StartLights::ShowAll(bool visible) {
    for (auto& light : lights)
        if (light) light->gameObject()->SetActive(visible);
    for (auto& border : borders)
        if (border) border->gameObject()->SetActive(visible);
}

}  // namespace GameplayUtils
