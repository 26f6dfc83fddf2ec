/*
 * Turns each load into a request that carries its own callbacks and ends in a coroutine. LoadScene
 * starts that coroutine at once, while LoadSceneAsync parks the request in a list that Update
 * polls until the operation is done. The coroutine waits a frame, then reports the scene's roots
 * or a failure. Update switches the component off when the list is empty, and the next
 * asynchronous load switches it on.
 */
#include "game_framework/toolbox/SceneLoader.h"

#include "engine/runtime/Routine.h"
#include "game_framework/toolbox/Singletons.h"

namespace GameCore::Utils {

using Engine::LoadSceneMode;
using Engine::SceneManager;

SceneLoader* SceneLoader::Instance() {
    static Engine::Ref<SceneLoader> instance;
    return Singletons::FindOrCreatePersistent<SceneLoader>(instance,
                                                          Singletons::CreateOnNewObject<SceneLoader>("SceneLoader"));
}

void SceneLoader::LoadScene(const std::string& name, SuccessAction onSuccess, FailAction onFail, bool additive) {
    sceneName = name;
    // The engine's loads all take effect at the next frame; the operation tells a failed load apart.
    auto operation = SceneManager::SceneExists(name)
                         ? SceneManager::LoadSceneAsync(name, additive ? LoadSceneMode::Additive : LoadSceneMode::Single)
                         : nullptr;
    // Without an operation the plain load is tried, and Complete then judges by the scene's roots
    // alone.
    if (!operation) SceneManager::LoadScene(name, additive ? LoadSceneMode::Additive : LoadSceneMode::Single);
    StartCoroutine(Complete({name, std::move(operation), std::move(onSuccess), std::move(onFail)}));
}

void SceneLoader::LoadSceneAsync(const std::string& name, SuccessAction onSuccess, FailAction onFail, bool additive) {
    sceneName = name;
    Request request{name, SceneManager::LoadSceneAsync(name, additive ? LoadSceneMode::Additive : LoadSceneMode::Single),
                    std::move(onSuccess), std::move(onFail)};
    if (!request.operation) {
        Fail(request);
        return;
    }
    pending.push_back(std::move(request));
    SetEnabled(true);
}

void SceneLoader::Update() {
    if (pending.empty()) {
        SetEnabled(false);
        return;
    }
    // Unfinished requests go back into `pending` during the loop, so the loop walks a separate
    // list; growing the vector being walked would invalidate its iterators.
    auto requests = std::move(pending);
    pending.clear();
    for (auto& request : requests) {
        if (request.operation->isDone()) StartCoroutine(Complete(std::move(request)));
        else pending.push_back(std::move(request));
    }
}

// Taken by value: the coroutine keeps the name and callbacks alive across the wait.
Engine::Routine SceneLoader::Complete(Request request) {
    co_await Engine::Wait::NextFrame();
    if (request.operation && request.operation->failed()) {
        Fail(request);
        co_return;
    }
    auto scene = SceneManager::GetSceneByName(request.name);
    auto roots = scene.IsValid() ? scene.GetRootGameObjects() : std::vector<Engine::GameObject*>{};
    if (roots.empty()) {
        Fail(request);
        co_return;
    }
    if (request.onSuccess) request.onSuccess(roots);
}

void SceneLoader::Fail(const Request& request) {
    // A later request may own the name by now: if A fails after B was requested, "B" stays.
    if (sceneName == request.name) sceneName.clear();
    if (request.onFail) request.onFail();
}

}  // namespace GameCore::Utils
