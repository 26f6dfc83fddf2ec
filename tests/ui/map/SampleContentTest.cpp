/*
 * Checks the project's own worlds and levels rather than content written by the test. The first
 * tests walk the configs for structure, distinct save keys and loadable scenes. The later ones
 * play through the flow: load a level, finish it, return to the main menu and see what the map
 * then unlocks. The configs and controllers are reached through shared instances, and saved places
 * act as the link between finishing a chunk and opening a level.
 */
#include <gtest/gtest.h>

#include <set>

#include "core_services/Localization/GameLocalization.h"
#include "engine/core/Debug.h"
#include "engine/data/Resources.h"
#include "engine/scene/Scene.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/Label.h"
#include "engine/testing/TestWorld.h"
#include "engine/testing/UiDriver.h"
#include "gameplay/progression/ProgressionTypes.h"
#include "ui/map/CratesView.h"
#include "ui/map/MapTypes.h"
#include "gameplay/progression/Collectables.h"
#include "gameplay/progression/LevelChunks.h"
#include "gameplay/progression/WorldsConfigs.h"
#include "gameplay/vehicle/LevelBase.h"
#include "ui/map/LevelMap.h"

namespace {

using namespace Scenes::Flarnow::Scripts::World;
using Scenes::Flarnow::Scripts::LevelChunks::LevelChunksController;

class SampleContentTest : public ::testing::Test {
protected:
    // Dereferences the shared instance without a check; the first test is the one that asserts it
    // exists.
    WorldsConfigs& Worlds() { return *WorldsConfigs::Instance(); }
    Engine::TestWorld world{Engine::TestWorld::Assets::Project};
};

TEST_F(SampleContentTest, TwoWorldsTheSecondLockedEachLevelWithChunks) {
    ASSERT_NE(WorldsConfigs::Instance(), nullptr);
    ASSERT_EQ(Worlds().Worlds().size(), 2u);
    EXPECT_TRUE(Worlds().Worlds()[0]->IsUnlocked());
    EXPECT_FALSE(Worlds().Worlds()[1]->IsUnlocked());
    for (const auto& w : Worlds().Worlds()) {
        ASSERT_NE(w->GetLevelsConfig(), nullptr);
        EXPECT_GE(w->GetLevelsConfig()->LevelsCount(), 2) << w->Name();
        for (const auto& level : w->GetLevelsConfig()->Configs()) {
            // The scene name is added to each message, since the loop would otherwise not tell
            // which level failed.
            EXPECT_GE(level->chunksSettings.size(), 2u) << level->sceneName;
            EXPECT_TRUE(Engine::SceneManager::SceneExists(level->sceneName)) << level->sceneName;
        }
    }
}

// Two settings under one key would overwrite each other's saved value. The names are joined
// without a fixed separator, so even different names could give the same text; that is why the
// finished keys are compared. The chunk "World1_Level1_Chunk2", for example, yields
// "World1_Level1_Chunk2_place".
TEST_F(SampleContentTest, EveryPersistedKeyOfTheContentIsItsOwn) {
    std::set<std::string> keys;
    // A set refuses a second insert of the same key, and `second` is then false, which fails the
    // check and prints the key.
    auto unique = [&](const std::string& key) { EXPECT_TRUE(keys.insert(key).second) << key; };
    for (const auto& w : Worlds().Worlds()) {
        unique(w->Name() + "unlocked");
        unique(w->DataName() + "LevelsConfigIndex");
        for (const auto& level : w->GetLevelsConfig()->Configs()) {
            unique(level->sceneName + "CompletedCounter");
            unique(w->DataName() + level->sceneName + "Chunks");
            for (const auto& chunk : level->chunksSettings) unique(chunk->name() + "_place");
        }
    }
}

TEST_F(SampleContentTest, EveryLevelSceneLoadsWithItsChunksCoinsAndCrate) {
    for (const auto& w : Worlds().Worlds()) {
        for (const auto& level : w->GetLevelsConfig()->Configs()) {
            SCOPED_TRACE(level->sceneName);
            // Emptied for each level, so an error found below belongs to the scene just loaded.
            world.log().Clear();
            Engine::SceneManager::LoadScene(level->sceneName);
            world.Step(2);
            for (auto& l : world.log().Lines()) if (l.type == Engine::LogType::Error) ADD_FAILURE() << l.message;
            LevelChunksController* chunks = LevelChunksController::Instance();
            ASSERT_NE(chunks, nullptr);
            // Has to stop the test on a mismatch, because the loop below indexes both lists with
            // the same `i`. That loop then compares pointers, which checks the order of the chunks
            // as well as their number.
            ASSERT_EQ(chunks->ChunksCount(), static_cast<int>(level->chunksSettings.size()));
            for (size_t i = 0; i < level->chunksSettings.size(); ++i)
                EXPECT_EQ(chunks->Chunks()[i]->settings.Get(), level->chunksSettings[i].Get());
            // The coins and the crate are searched for beneath the first root object, so a level
            // scene must keep them there. Inactive ones count too.
            auto* root = Engine::SceneManager::GetActiveScene().GetRootGameObjects().front();
            EXPECT_GE(root->GetComponentsInChildren<Game::Scripts::LevelCoin>(true).size(), 5u);
            EXPECT_EQ(root->GetComponentsInChildren<Scenes::Flarnow::Scripts::Crates::CollectableCrate>(true).size(), 1u);
            EXPECT_NE(Game::LevelBase::instance(), nullptr);
        }
    }
}

TEST_F(SampleContentTest, PassingALevelAndCompletingItOpensTheNextOnTheMap) {
    LevelsConfig* levels = Worlds().CurrentWorld()->GetLevelsConfig();
    EXPECT_FALSE(levels->Configs()[1]->CanPlay());
    // Starting a level through its config gets two seconds to finish, while the direct `LoadScene`
    // calls need a few frames.
    levels->LoadCurrentLevel();
    world.StepSeconds(2);
    ASSERT_EQ(Engine::SceneManager::GetActiveScene().name(), "World1_Level1");
    // the last chunk is reached through the debug override, as the chunk panel does
    LevelChunksController::SetCurrentChunk(1);
    // Loads the scene again so that the level starts with the chunk just set, index 1, which is
    // the second one.
    Engine::SceneManager::LoadScene("World1_Level1");
    world.Step(3);
    // both chunks finished second, as runs that came close to their goals leave them
    for (const auto& chunk : levels->Configs()[0]->chunksSettings) Engine::PlayerPrefs::SetInt(chunk->name() + "_place", 2);
    // Runs after the places are stored, since the checks below need both the stored chunks and the
    // return to the menu.
    levels->CurrentConfig()->CompleteLevel();
    world.StepSeconds(2);
    EXPECT_EQ(Engine::SceneManager::GetActiveScene().name(), "MainMenu");
    EXPECT_TRUE(levels->Configs()[0]->IsAllChunksCompleted());
    EXPECT_TRUE(levels->Configs()[1]->CanPlay());
    // Completing one level opens just the next; the third stays closed until the second is done.
    EXPECT_FALSE(levels->Configs()[2]->CanPlay());
}

// Translates the single key the map title needs and hands any other key back unchanged, so the
// expected title does not depend on the project's language files.
class EnglishLevel : public GameCore::Localization::ILocalizationSystem {
public:
    std::string GetString(const std::string& key) override { return key == "level" ? "Level" : key; }
};

TEST_F(SampleContentTest, TheMainMenuShowsTheCurrentWorldOnTheMap) {
    // Set before the menu loads, so that the titles are drawn with it. It is shared state that
    // outlives the fixture, hence the `Reset` at the end.
    GameCore::Localization::LocalizationController::SetSystem(std::make_unique<EnglishLevel>());
    // A place on the level's second and last chunk is enough to open level 2, even with nothing
    // stored for the first.
    Engine::PlayerPrefs::SetInt("World1_Level1_Chunk2_place", 2);
    Engine::SceneManager::LoadScene("MainMenu");
    world.Step(2);
    auto* map = UI::MainMenu::LevelMiniature::LevelsMiniaturesRoot::Instance();
    ASSERT_NE(map, nullptr);
    const auto& minis = map->EntryPoints();
    // Guards the fixed positions used below, `minis[0]` and the first three lock states.
    ASSERT_EQ(minis.size(), 5u);
    std::vector<bool> shown, locked;
    for (const auto& mini : minis) {
        shown.push_back(mini->gameObject()->activeSelf());
        locked.push_back(mini->IsLocked());
    }
    EXPECT_EQ(shown, (std::vector<bool>{true, true, true, false, false}));
    // Compares three entries only, because the last two miniatures are hidden and their lock state
    // is of no interest.
    EXPECT_EQ(std::vector<bool>(locked.begin(), locked.begin() + 3), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(minis[0]->GetComponentInChildren<Engine::Label>(true)->text(), "Level 1");
    GameCore::Localization::LocalizationController::Reset();
}

TEST_F(SampleContentTest, ContinueAfterARunPresentsANewPartThenCompletesTheLevel) {
    // other suites replace the level flow's links; put the game's back
    Gameplay::RegisterProgressionTypes();
    UI::RegisterMapTypes();
    Engine::UiDriver ui;
    LevelsConfig* levels = Worlds().CurrentWorld()->GetLevelsConfig();
    levels->LoadCurrentLevel();
    world.StepSeconds(2);
    ASSERT_EQ(Engine::SceneManager::GetActiveScene().name(), "World1_Level1");
    // A run of ten frames that is stopped by hand is enough here; what is tested is what
    // `Continue` does afterwards.
    Game::LevelBase::instance()->PlayLevel();
    world.Step(10);
    Game::LevelBase::instance()->StopLevel();
    Game::LevelFlow::Continue();
    world.StepSeconds(1);
    for (auto& l : world.log().Lines())
        if (l.type == Engine::LogType::Error) ADD_FAILURE() << l.message;
    auto* config = Engine::Resources::Load<GameCore::UI::WindowConfig>(UI::CratesView::RewardViewPath);
    ASSERT_NE(config, nullptr);
    // The cast gives null if the config's window is of another type, which the next line reports.
    auto* view = dynamic_cast<UI::CratesView::CratesView*>(config->GetWindow());
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->CanClose());
    ASSERT_EQ(view->RewardsList().size(), 1u);
    EXPECT_EQ(levels->Configs()[0]->CompletedCounter(), 0) << "the level completes once the part is confirmed";
    // Confirming the part is what lets the level complete: the counter goes from 0 to 1 and the
    // main menu loads.
    view->Confirm();
    world.StepSeconds(2);
    EXPECT_EQ(levels->Configs()[0]->CompletedCounter(), 1);
    EXPECT_EQ(Engine::SceneManager::GetActiveScene().name(), "MainMenu");
}

}  // namespace
