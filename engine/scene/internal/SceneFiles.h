#pragma once
// Internal: how the scene table finds, reads and builds scene files. The
// designer-data layer installs its reader at start-up (Engine::RegisterTypes);
// without one, every scene load fails with an error line.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Scene.h"

namespace Engine {

class GameObject;

class SceneFiles {
public:
    /// assets/Scenes/<name>.json under the current assets folder.
    virtual std::filesystem::path ScenePath(const std::string& sceneName) = 0;
    /// Reads a scene file; null with `error` (naming the file and the JSON path) when it can't.
    virtual std::shared_ptr<const void> Read(const std::filesystem::path& file, std::string& error) = 0;
    /// Builds the objects of a read file dormant into `scene`; false with `error`.
    virtual bool Build(const void* document, SceneHandle scene, std::vector<GameObject*>& roots, std::string& error) = 0;
    /// Logs a designer-data error and raises the designer-data error event.
    virtual void ReportError(const std::string& error) = 0;

    static SceneFiles* Get();
    static void Set(SceneFiles* files);

protected:
    ~SceneFiles() = default;
};

}  // namespace Engine
