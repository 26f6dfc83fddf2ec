#include "app/HeadlessGame.h"

#include <fstream>
#include <ostream>

#include <nlohmann/json.hpp>

#include "core_services/CoreTypes.h"
#include "core_services/Initialization/Core.h"
#include "core_services/Initialization/ServiceTypes.h"
#include "engine/Debug.h"
#include "engine/DesignerData.h"
#include "engine/EngineTypes.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "game_framework/GameController.h"
#include "game_framework/GameFrameworkTypes.h"

namespace Flarnow {

namespace {
constexpr const char* kBootScene = "Boot";
constexpr long kDefaultFrames = 600;

Engine::LogType EchoLevel(const std::string& level) {
    if (level == "error") return Engine::LogType::Error;
    if (level == "info") return Engine::LogType::Log;
    return Engine::LogType::Warning;
}
}  // namespace

HeadlessGame::HeadlessGame(Options options, std::ostream& out, std::ostream& err)
    : options_(std::move(options)), out_(out), err_(err) {}

void HeadlessGame::Line(const std::string& text) { out_ << "[" << Engine::Time::frameCount() << "] " << text << "\n"; }

void HeadlessGame::StartCore() {
    Engine::SceneManager::sceneLoaded().RemoveKey(Engine::DelegateKey::Make(this, static_cast<const void*>(nullptr)));
    Pelmark::Core::RunAutomaticStart();
    auto report = [this](bool ok) {
        std::string order;
        for (const auto& name : Pelmark::Core::StartOrder()) order += (order.empty() ? "" : ", ") + name;
        Line(std::string("core ") + (ok ? "initialised" : "failed to initialise") + "; services: " + order);
    };
    if (Pelmark::Core::IsInitialized()) report(true);
    else Pelmark::Core::Initialize(report);
}

bool HeadlessGame::Fail(const std::string& message) {
    if (!failed_) err_ << "flarnow: " << message << "\n";
    failed_ = true;
    return false;
}

int HeadlessGame::Run() {
    namespace fs = std::filesystem;
    if (!fs::is_directory(options_.assetsDir / "Scenes")) {
        Fail("no designer data at " + options_.assetsDir.string() + " (expected a Scenes/ folder)");
        return 2;
    }
    if (!options_.profile.empty()) {
        std::ifstream in(options_.profile);
        if (!in || !nlohmann::json::accept(in)) {
            Fail("the device profile " + options_.profile.string() + " is missing or not valid JSON");
            return 2;
        }
    }
    std::error_code ec;
    fs::create_directories(options_.dataDir, ec);
    if (ec) {
        Fail("cannot create the data folder " + options_.dataDir.string() + ": " + ec.message());
        return 2;
    }

    Engine::Debug::SetEcho(options_.logLevel != "none");
    Engine::Debug::SetEchoLevel(EchoLevel(options_.logLevel));
    Engine::RegisterTypes();
    Pelmark::RegisterCoreTypes();
    Pelmark::RegisterServiceTypes();
    GameCore::RegisterTypes();

    Engine::RuntimeOptions runtimeOptions;
    runtimeOptions.assetsDir = options_.assetsDir;
    runtimeOptions.dataDir = options_.dataDir;
    runtimeOptions.randomSeed = options_.seed;
    runtimeOptions.headless = true;
    auto& runtime = Engine::Runtime::Start(runtimeOptions);

    Engine::DesignerData::OnDataError().Add([this](const std::string& error) { Fail(error); });
    GameCore::GameController::OnGameStateChangedEvent.Add(
        [this](GameCore::GameState state, const GameCore::StateArgs&) { Line(std::string("state ") + GameStateName(state)); });

    auto& controller = GameCore::GameController::Instance();
    Line("launch " + std::to_string(controller.LaunchCount()) + ", session " + std::to_string(controller.SessionCount()));
    Engine::SceneManager::sceneLoaded().Add(Engine::Delegate<void(Engine::Scene, Engine::LoadSceneMode)>::Keyed(
        this, nullptr, [this](Engine::Scene, Engine::LoadSceneMode) { StartCore(); }));
    Engine::SceneManager::LoadScene(kBootScene);

    long frames = options_.frames.value_or(kDefaultFrames);
    for (long i = 0; i < frames && !failed_; ++i) runtime.Step();

    if (!failed_) {
        Line(std::string("summary: ") + std::to_string(Engine::Time::frameCount()) + " frames, " +
             std::to_string(Engine::Time::time()) + " s, state " + GameStateName(controller.CurrentGameState()));
    }
    runtime.Quit();
    Engine::Runtime::Reset();
    return failed_ ? 1 : 0;
}

}  // namespace Flarnow
