// The designer-data loader: the input is one designer file. It is loaded as a
// resource (a template or a designer asset, as the file says) and as a scene
// that plays two frames, with every type of the game registered and the
// project's resources beside it (so references to real assets resolve). A
// broken file may only be reported; it never crashes or hangs the game.

#include <cstdlib>
#include <filesystem>

#include "FuzzWorld.h"
#include "core_services/CoreTypes.h"
#include "core_services/Initialization/ServiceTypes.h"
#include "engine/EngineTypes.h"
#include "privacy/PrivacyTypes.h"
#include "engine/data/Resources.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Scene.h"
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
    Pelmark::RegisterServiceTypes({&Pelmark::Privacy::RegisterConsentServiceTypes});
    Pelmark::Privacy::RegisterPrivacyTypes();
    GameCore::RegisterTypes();
    Gameplay::RegisterTypes();
    UI::RegisterTypes();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto& world = FuzzTargets::World();
    const std::string text(FuzzTargets::Text(data, size));
    world.WriteAsset("Resources/Fuzz/Input.json", text);
    world.WriteAsset("Scenes/Fuzz.json", text);
    FuzzTargets::Begin();
    struct Ending {
        ~Ending() { FuzzTargets::End(); }
    } ending;

    // As a template or a designer asset, as the file says; then as a scene, played a frame.
    Engine::Resources::Load("Fuzz/Input");
    Engine::SceneManager::LoadScene("Fuzz");
    world.Step(2);
    return 0;
}
