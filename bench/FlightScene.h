// The flight benchmarks' scene: the test level loaded from the repository's
// assets with the flight stick held at a fixed position, and the sample vehicle
// built from one part of every type.
#pragma once

#include <cstdlib>
#include <filesystem>

#include "engine/core/Debug.h"
#include "engine/EngineTypes.h"
#include "engine/scene/Scene.h"
#include "engine/testing/TestWorld.h"
#include "game_framework/GameController.h"
#include "game_framework/GameFrameworkTypes.h"
#include "gameplay/GameplayTypes.h"
#include "gameplay/vehicle/Assembly.h"
#include "gameplay/vehicle/ForcePoint.h"
#include "gameplay/vehicle/LevelBase.h"

namespace FlightBench {

using namespace Scenes::Flarnow::Scripts;

/// A stick held still at (`horizontal`, `vertical`).
struct HeldStick : Forces::IJoystickAxes {
    HeldStick(float horizontal, float vertical) : horizontal_(horizontal), vertical_(vertical) {}
    float Horizontal() const override { return horizontal_; }
    float Vertical() const override { return vertical_; }

private:
    float horizontal_, vertical_;
};

/// The test level loaded with the stick held.
struct FlightScene {
    HeldStick stick;
    Engine::TestWorld world;

    FlightScene(float horizontal, float vertical)
        : stick(horizontal, vertical), world((SetAssets(), Engine::TestWorld::Assets::Project)) {
        Forces::FixedJoystick::SetFinder([this] { return &stick; });
        GameCore::GameController::Instance();
        Engine::SceneManager::LoadScene("TestLevel");
        world.Step();
    }

    /// Restarts the level and builds one part of every type; the caller launches.
    Game::LevelBase* Build() {
        Game::LevelBase* level = Game::LevelBase::instance();
        level->RestartLevel();
        world.Step();
        auto* collection = Parts::PartsCollectionSO::Instance();
        for (Parts::PartTypeSO* type : collection->Types())
            Parts::PartPlacer::Instance()->Place(collection->GetTemplatesByType(type).front());
        world.StepSeconds(0.3);
        return level;
    }

private:
    static void SetAssets() {
        static bool registered = false;
        if (!registered) {
            registered = true;
            Engine::Debug::SetEcho(false);
            Engine::RegisterTypes();
            GameCore::RegisterTypes();
            Gameplay::RegisterTypes();
        }
        // The repository's assets, found beside this source file (or ./assets) unless FLARNOW_ASSETS names them.
        std::filesystem::path assets = std::filesystem::path(__FILE__).parent_path().parent_path() / "assets";
        if (!std::filesystem::exists(assets)) assets = std::filesystem::absolute("assets");
        setenv("FLARNOW_ASSETS", assets.string().c_str(), 0);
    }
};

}  // namespace FlightBench
