/*
 * Gathers the live root objects of the loaded scenes, from which the searches by type descend, and
 * passes over the scene that holds the templates.
 */
#include "game_framework/toolbox/SceneQuery.h"

namespace GameCore::Utils::detail {

std::vector<Engine::GameObject*> LoadedRoots() {
    auto& scenes = Engine::Runtime::Instance().Scenes();
    std::vector<Engine::GameObject*> roots;
    for (const auto& scene : scenes.All()) {
        if (!scene->loaded || scene->handle == scenes.Templates()) continue;
        for (Engine::GameObject* root : scene->roots)
            if (root && root->IsAlive()) roots.push_back(root);
    }
    return roots;
}

}  // namespace GameCore::Utils::detail
