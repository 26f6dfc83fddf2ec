/*
 * Works the debug panels by injected keys and touches: it waits for the first screen, loads the
 * current world's last level not completed, then restarts it at the following chunk. Tick releases
 * the last press first, then counts down the pause, then runs one step. Opening a window and
 * loading move on once their tap found a pressable target, choosing moves on once the panel shows
 * the wanted index; otherwise the same step runs again in a later tick.
 */
#include "app/DebugPanelDriver.h"

#include <algorithm>

#include "app/AutoPlayer.h"
#include "engine/data/Instantiate.h"
#include "engine/data/Resources.h"
#include "engine/runtime/Runtime.h"
#include "game_framework/GameController.h"
#include "gameplay/debug/DebugPanels.h"
#include "gameplay/progression/LevelChunks.h"
#include "gameplay/progression/WorldsConfigs.h"
#include "gameplay/vehicle/LevelBase.h"
#include "ui/map/LevelMap.h"

namespace Flarnow {

namespace {
// The same finger as AutoPlayer's taps, so the two must not press at the same time.
constexpr int kFinger = 0;
constexpr int kSettleFrames = 20;
constexpr int kSceneSettleFrames = 60;
using Scenes::Flarnow::Scripts::LevelChunks::LevelChunksController;
using Scenes::Flarnow::Scripts::World::WorldsConfigs;
}  // namespace

DebugPanelDriver::DebugPanelDriver(std::function<void(const std::string&)> line) : line_(std::move(line)) {
    auto* templ = Engine::Resources::Load<Engine::GameObject>(TemplatePath);
    if (!templ) {
        line_(std::string("debug panels: no template at ") + TemplatePath);
        // Without a template there is no canvas and no system is added, so the runtime does not
        // tick this driver.
        return;
    }
    canvas_ = Engine::Instantiate(templ);
    canvas_->SetName("DebugCanvas");
    // Before the autoplay's own tick, so that the two never act in one frame.
    systemId_ = Engine::Runtime::Instance().AddSystem(Engine::FramePhase::EndOfFrame, [this] { Tick(); }, -1);
}

DebugPanelDriver::~DebugPanelDriver() {
    if (systemId_ && Engine::Runtime::Exists()) Engine::Runtime::Instance().RemoveSystem(systemId_);
}

bool DebugPanelDriver::Tap(const std::string& path) {
    // The path is looked up from the canvas root. False, for a missing or unpressable target, is
    // what makes a step try again.
    Engine::Transform* found = canvas_ ? canvas_->transform()->Find(path) : nullptr;
    if (!found || !IsPressable(found->gameObject())) return false;
    tapPoint_ = ScreenCentre(found->gameObject());
    Engine::Input::InjectTouchDown(kFinger, tapPoint_);
    fingerDown_ = true;
    return true;
}

void DebugPanelDriver::Key(Engine::KeyCode key) {
    Engine::Input::InjectKeyDown(key);
    // Remembered so that a later tick can send the release; KeyCode::None stands for no key held.
    keyDown_ = key;
}

void DebugPanelDriver::Tick() {
    using GameplayUtils::Debug::LoadChunk;
    using GameplayUtils::Debug::LoadLevel;
    if (Done()) return;
    if (fingerDown_ || keyDown_ != Engine::KeyCode::None) {  // the second half of a tap or a key press
        if (fingerDown_) Engine::Input::InjectTouchUp(kFinger, tapPoint_);
        if (keyDown_ != Engine::KeyCode::None) Engine::Input::InjectKeyUp(keyDown_);
        fingerDown_ = false;
        keyDown_ = Engine::KeyCode::None;
        wait_ = kSettleFrames;
        return;
    }
    if (wait_ > 0) {
        --wait_;
        return;
    }
    // True asks for inactive objects too, since the panels can be hidden at the time.
    auto* levelPanel = canvas_->GetComponentInChildren<LoadLevel>(true);
    auto* chunkPanel = canvas_->GetComponentInChildren<LoadChunk>(true);
    auto* worlds = WorldsConfigs::Instance();
    auto* world = worlds ? worlds->CurrentWorld() : nullptr;
    switch (step_) {
        case Step::WaitMap: {
            // The first screen after the start-up: the map, or the level the splash loaded, ready to build.
            const bool map = UI::MainMenu::LevelMiniature::LevelsMiniaturesRoot::InstanceExists();
            const bool level = Game::LevelBase::instance() &&
                               GameCore::GameController::Instance().CurrentGameState() == GameCore::GameState::BUILD;
            if (!map && !level) return;
            step_ = Step::OpenLevelPanel;
            wait_ = kSceneSettleFrames;
            return;
        }
        case Step::OpenLevelPanel:
            Key(Engine::KeyCode::F1);
            // Moves on without checking that the key worked; the next step waits until the toggle
            // can be pressed.
            step_ = Step::OpenLevelWindow;
            return;
        case Step::OpenLevelWindow:
            if (Tap("LevelPanel/Toggle")) step_ = Step::ChooseLevel;
            return;
        case Step::ChooseLevel: {
            if (!levelPanel || !world || !worlds) return;
            int targetWorld = static_cast<int>(
                std::find_if(worlds->Worlds().begin(), worlds->Worlds().end(),
                             [world](const auto& w) { return w.Get() == world; }) -
                worlds->Worlds().begin());
            int targetLevel = std::max(0, world->LastNotCompletedLevelIndex());
            // One tap a turn, world before level, until the panel's own indices match: a level
            // index of 0 with target 2 takes two taps, and the third turn moves on.
            if (levelPanel->worldIndex != targetWorld) Tap("LevelPanel/Window/NextWorld");
            else if (levelPanel->levelIndex != targetLevel) Tap("LevelPanel/Window/NextLevel");
            else step_ = Step::LoadLevel;
            return;
        }
        case Step::LoadLevel:
            if (!Tap("LevelPanel/Window/Load")) return;
            // The level is told counting from 1, and a missing label as a question mark.
            line_("debug panel: load " + (levelPanel && levelPanel->worldLabel ? levelPanel->worldLabel->text() : "?") +
                  " level " + std::to_string(levelPanel ? levelPanel->levelIndex + 1 : 0));
            step_ = Step::CloseLevelPanel;
            return;
        case Step::CloseLevelPanel:
            Key(Engine::KeyCode::F1);
            step_ = Step::WaitLevel;
            return;
        case Step::WaitLevel: {
            auto* chunks = LevelChunksController::Instance();
            // The chunk controller, the level and the BUILD state may come up in different frames,
            // so all three are awaited.
            if (!chunks || !Game::LevelBase::instance() ||
                GameCore::GameController::Instance().CurrentGameState() != GameCore::GameState::BUILD)
                return;
            // The chunk after the current one, wrapping at the end: with 3 chunks, 2 gives 0. No
            // chunks gives 0 and avoids a division by zero.
            targetChunk_ = chunks->ChunksCount() > 0 ? (chunks->CurrentChunk() + 1) % chunks->ChunksCount() : 0;
            step_ = Step::OpenChunkPanel;
            wait_ = kSceneSettleFrames;
            return;
        }
        case Step::OpenChunkPanel:
            Key(Engine::KeyCode::F2);
            step_ = Step::OpenChunkWindow;
            return;
        case Step::OpenChunkWindow:
            if (Tap("ChunkPanel/Toggle")) step_ = Step::ChooseChunk;
            return;
        case Step::ChooseChunk:
            if (!chunkPanel) return;
            // targetChunk_ was fixed in WaitLevel, so the goal does not move while Next is tapped.
            if (chunkPanel->chunkIndex != targetChunk_) Tap("ChunkPanel/Window/Next");
            else step_ = Step::LoadChunk;
            return;
        case Step::LoadChunk:
            if (!Tap("ChunkPanel/Window/Load")) return;
            line_("debug panel: restart at chunk " + std::to_string(targetChunk_ + 1));
            step_ = Step::CloseChunkPanel;
            return;
        case Step::CloseChunkPanel:
            Key(Engine::KeyCode::F2);
            step_ = Step::Done;
            return;
        case Step::Done:
            return;
    }
}

}  // namespace Flarnow
