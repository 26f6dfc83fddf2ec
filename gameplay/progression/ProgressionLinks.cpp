/*
 * Keeps the installed loading screen and main menu loader in one process-wide record, and hands
 * out the progress events as function-local statics. The setters replace what was installed
 * before, and callers read the record at the moment of use, so a later installation takes effect
 * from the next call.
 */
#include "gameplay/progression/ProgressionLinks.h"

#include "engine/scene/Scene.h"

namespace Scenes::Flarnow::Scripts::World {

namespace {
struct Links {
    std::shared_ptr<ILoadingScreen> loadingScreen;
    std::function<void()> mainMenuLoader;
};

// Created on first use, so it is ready even for code that runs during static initialisation
// elsewhere.
Links& Installed() {
    static Links links;
    return links;
}
}  // namespace

void ProgressionLinks::SetLoadingScreen(std::shared_ptr<ILoadingScreen> screen) {
    Installed().loadingScreen = std::move(screen);
}

// The pointer is borrowed: the record keeps its share until the next SetLoadingScreen.
ILoadingScreen* ProgressionLinks::LoadingScreen() { return Installed().loadingScreen.get(); }

void ProgressionLinks::SetMainMenuLoader(std::function<void()> loader) { Installed().mainMenuLoader = std::move(loader); }

void ProgressionLinks::LoadMainMenu() {
    if (Installed().mainMenuLoader) Installed().mainMenuLoader();
    else Engine::SceneManager::LoadScene("MainMenu");
}

Engine::Event<LevelConfig&>& ProgressionEvents::LevelStart() {
    static Engine::Event<LevelConfig&> event;
    return event;
}

Engine::Event<LevelConfig&>& ProgressionEvents::LevelComplete() {
    static Engine::Event<LevelConfig&> event;
    return event;
}

Engine::Event<WorldConfig&>& ProgressionEvents::WorldComplete() {
    static Engine::Event<WorldConfig&> event;
    return event;
}

Engine::Event<int>& ProgressionEvents::CheckpointStart() {
    static Engine::Event<int> event;
    return event;
}

Engine::Event<int>& ProgressionEvents::CheckpointComplete() {
    static Engine::Event<int> event;
    return event;
}

}  // namespace Scenes::Flarnow::Scripts::World
