#include "gameplay/vehicle/StartLights.h"

#include "gameplay/vehicle/LevelBase.h"

namespace GameplayUtils {

void StartLights::OnEnable() {
    lightsRoutine.Stop();
    lightsRoutine = StartCoroutine(Countdown());
}

void StartLights::OnDisable() { lightsRoutine.Stop(); }

void StartLights::OnLevelReset() {
    // A countdown still running would launch a vehicle that is no longer there.
    lightsRoutine.Stop();
    ShowAll(true);
}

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

void StartLights::Paint(size_t index, const Engine::Color& color) {
    if (colors.size() < lights.size()) colors.resize(lights.size(), Engine::Color::White());
    if (index < colors.size()) colors[index] = color;
}

void StartLights::ShowAll(bool visible) {
    for (auto& light : lights)
        if (light) light->SetActive(visible);
    for (auto& border : borders)
        if (border) border->SetActive(visible);
}

}  // namespace GameplayUtils
