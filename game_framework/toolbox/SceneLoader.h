#pragma once
// The persistent scene loader: loads a scene by name and reports its root
// objects one frame after the load took effect, or reports a failure (an
// unknown or broken scene, or a scene without root objects). Every request is
// answered on its own, so an overlapping second load never drops the first
// caller's callbacks. Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/runtime/MonoBehaviour.h"
#include "engine/scene/Scene.h"

namespace GameCore::Utils {

class SceneLoader : public Engine::MonoBehaviour {
public:
    using SuccessAction = std::function<void(const std::vector<Engine::GameObject*>& roots)>;
    using FailAction = std::function<void()>;

    /// The loader: found in the loaded scenes, else made on a new persistent object "SceneLoader".
    static SceneLoader* Instance();

    /// Loads `name` (next to the loaded scenes when `additive`); one frame after
    /// the load, calls `onSuccess` with the scene's roots or `onFail`.
    void LoadScene(const std::string& name, SuccessAction onSuccess = {}, FailAction onFail = {}, bool additive = false);
    /// The same through an asynchronous load; the check starts once it is done.
    /// An unknown scene fails at once.
    void LoadSceneAsync(const std::string& name, SuccessAction onSuccess = {}, FailAction onFail = {},
                        bool additive = false);
    /// The last requested scene ("" after a failed load).
    const std::string& LoadedScene() const { return sceneName; }

    void Update() override;

private:
    struct Request {
        std::string name;
        std::shared_ptr<Engine::AsyncOperation> operation;
        SuccessAction onSuccess;
        FailAction onFail;
    };
    Engine::Routine Complete(Request request);
    void Fail(const Request& request);

    std::string sceneName;
    std::vector<Request> pending;
};

}  // namespace GameCore::Utils
