// The designer-data loader: the input is one designer file. It is loaded as a
// resource (a template or a designer asset, as the file says) and built as a
// scene's objects, with every type of the game registered and the project's
// resources beside it (so references to real assets resolve). A broken file
// may only be reported; it never crashes or hangs the loader.

#include <cstdlib>
#include <filesystem>

#include "FuzzWorld.h"
#include "core_services/CoreTypes.h"
#include "core_services/Initialization/ServiceTypes.h"
#include "engine/DesignerData.h"
#include "engine/EngineTypes.h"
#include "engine/Resources.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "game_framework/GameFrameworkTypes.h"
#include "gameplay/GameplayTypes.h"
#include "ui/UiTypes.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("FLARNOW_ASSETS", FLARNOW_PROJECT_ASSETS, 0);
    auto& world = FuzzTargets::World();
    std::filesystem::copy(Engine::ProjectAssetsDir() / "Resources", world.assetsDir() / "Resources",
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    Engine::RegisterTypes();
    Pelmark::RegisterCoreTypes();
    Pelmark::RegisterServiceTypes();
    GameCore::RegisterTypes();
    Gameplay::RegisterTypes();
    UI::RegisterTypes();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto& world = FuzzTargets::World();
    world.WriteAsset("Resources/Fuzz/Input.json", std::string(FuzzTargets::Text(data, size)));
    FuzzTargets::Begin();
    struct Ending {
        ~Ending() { FuzzTargets::End(); }
    } ending;

    Engine::Resources::Load("Fuzz/Input");

    Engine::DesignerData::Document document;
    std::string error;
    if (Engine::DesignerData::ReadDocument(world.assetsDir() / "Resources/Fuzz/Input.json", document, error)) {
        auto& scenes = Engine::Runtime::Instance().Scenes();
        std::vector<Engine::GameObject*> roots;
        Engine::DesignerData::BuildObjects(document, scenes.Create("Fuzz", ""), roots, error);
        for (Engine::GameObject* root : roots)
            if (root->IsAlive()) Engine::Runtime::Instance().DestroyNow(root);
    }
    return 0;
}
