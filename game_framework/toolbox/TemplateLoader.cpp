/*
 * Loads a template in the background and places an instance under the loader. Load starts the
 * request and enables the component, Update polls until the request is done, and Unload drops both
 * request and instance. Callers hear of the result through callbacks, and the running level is
 * reached through the LevelLink hooks. The level interface variant detaches the instance and then
 * destroys the loader's own object.
 */
#include "game_framework/toolbox/TemplateLoader.h"

#include "engine/core/Debug.h"
#include "engine/data/Instantiate.h"
#include "engine/math/Format.h"

namespace GameCore::Utils {

std::function<ILevelElementRegistry*()> LevelLink::CurrentLevel;
std::function<bool()> LevelLink::IsLevelUILoaded;

namespace {
// An unset hook counts as no running level; calling an empty std::function would throw.
ILevelElementRegistry* RunningLevel() { return LevelLink::CurrentLevel ? LevelLink::CurrentLevel() : nullptr; }
}  // namespace

void TemplateLoader::Awake() {
    if (AutoLoad) Load({}, {});
}

void TemplateLoader::Load(CompletedAction onCompleted, FailAction onFail) {
    // A repeated call is dropped together with its callbacks, so neither of them will be called.
    if (IsLoaded || IsLoading) return;
    if (templatePath.empty()) {
        Engine::Debug::LogError(Engine::Format("{0}: {1}", "There isn't any object", templatePath));
        if (onFail) onFail();
        return;
    }
    onCompletedAction = std::move(onCompleted);
    onFailAction = std::move(onFail);
    SetEnabled(true);
    IsLoaded = false;
    resourceRequest = Engine::Resources::LoadAsync(templatePath);
    IsLoading = true;
}

void TemplateLoader::Update() {
    if (!IsLoading || !resourceRequest || !resourceRequest->isDone()) return;
    SetEnabled(false);
    IsLoading = false;
    IsLoaded = true;
    auto* prefab = dynamic_cast<Engine::GameObject*>(resourceRequest->asset());
    resourceRequest.reset();
    if (!prefab) {
        Engine::Debug::LogError(Engine::Format("{0}: {1}", "There isn't any object", templatePath));
        // Moved to a local first, so an onFail that calls Unload, which clears the members, does
        // not destroy the function while it runs.
        auto onFail = std::move(onFailAction);
        onCompletedAction = nullptr;
        if (onFail) onFail();
        return;
    }
    LoadedObject = Engine::Instantiate(prefab, transform());
    Engine::GameObject* instance = LoadedObject.Get();
    InternalLoadCompleted();
    if (onCompletedAction) onCompletedAction(instance);
    // The callback may have destroyed the instance, so it is checked again before the level gets
    // it.
    if (manageIElements && instance && instance->IsAlive())
        if (auto* level = RunningLevel()) level->AddElement(instance);
}

void TemplateLoader::Unload() {
    SetEnabled(false);
    IsLoading = false;
    IsLoaded = false;
    onCompletedAction = nullptr;
    onFailAction = nullptr;
    resourceRequest.reset();
    if (!LoadedObject) return;
    if (manageIElements)
        if (auto* level = RunningLevel()) level->RemoveElement(LoadedObject.Get());
    Engine::Object::Destroy(LoadedObject.Get());
    LoadedObject.Reset();
}

float TemplateLoader::LoadingProgress() const {
    if (IsLoading && resourceRequest) return resourceRequest->progress();
    return IsLoaded ? 1.0f : 0.0f;
}

void TemplateLoader::OnDestroy() {
    if (LoadedObject && manageIElements)
        if (auto* level = RunningLevel()) level->RemoveElement(LoadedObject.Get());
}

void LevelUITemplateLoader::Load(CompletedAction onCompleted, FailAction onFail) {
    if (LevelLink::IsLevelUILoaded && LevelLink::IsLevelUILoaded()) {
        Engine::Object::Destroy(gameObject());
        return;
    }
    TemplateLoader::Load(std::move(onCompleted), std::move(onFail));
}

void LevelUITemplateLoader::InternalLoadCompleted() {
    // Detaching must come before the Destroy below: the instance was placed under this object and
    // would be destroyed with it.
    if (LoadedObject) LoadedObject->transform()->SetParent(nullptr, true);
    Engine::Object::Destroy(gameObject());
    TemplateLoader::InternalLoadCompleted();
}

}  // namespace GameCore::Utils
