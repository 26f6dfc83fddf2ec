#pragma once
// Writes small worlds, levels and chunks as designer files into a test world's
// temporary assets, so that the progression reads them as it reads the game's.

#include <string>
#include <vector>

#include "engine/prefs/PlayerPrefs.h"
#include "engine/testing/TestWorld.h"

namespace ProgressionTest {

struct LevelSpec {
    std::string scene;
    int chunks = 1;
};

struct WorldSpec {
    std::string name;  // world name and dataName
    std::vector<LevelSpec> levels;
    bool defaultUnlocked = false;
    bool placeholder = false;  // an EmptyWorldConfig
};

/// Chunk asset name of chunk `index` of `scene`.
inline std::string ChunkName(const std::string& scene, int index) { return scene + "_C" + std::to_string(index); }

/// Writes the worlds asset, one asset per world, levels asset, level and chunk,
/// and an empty scene per level plus "MainMenu".
inline void WriteContent(const Engine::TestWorld& world, const std::vector<WorldSpec>& worlds) {
    std::string list;
    for (const auto& w : worlds) {
        std::string levels;
        for (const auto& level : w.levels) {
            std::string chunks;
            for (int c = 0; c < level.chunks; ++c) {
                std::string chunk = ChunkName(level.scene, c);
                world.WriteAsset("Resources/Configs/Test/" + chunk + ".json",
                                 R"({"type": "Scenes.Flarnow.Scripts.LevelChunks.ChunkSettings", "name": ")" + chunk +
                                     R"(", "fields": {"title": "Level )" + std::to_string(c + 1) + R"("}})");
                chunks += std::string(chunks.empty() ? "" : ", ") + R"({"asset": "Configs/Test/)" + chunk + R"("})";
            }
            world.WriteAsset("Resources/Configs/Test/" + level.scene + ".json",
                             R"({"type": "Scenes.Flarnow.Scripts.World.LevelConfig", "name": ")" + level.scene +
                                 R"(", "fields": {"sceneName": ")" + level.scene + R"(", "chunksSettings": [)" + chunks +
                                 "]}}");
            world.WriteAsset("Scenes/" + level.scene + ".json", R"({"objects": [{"name": "Level"}]})");
            levels += std::string(levels.empty() ? "" : ", ") + R"({"asset": "Configs/Test/)" + level.scene + R"("})";
        }
        world.WriteAsset("Resources/Configs/Test/" + w.name + "Levels.json",
                         R"({"type": "Scenes.Flarnow.Scripts.World.LevelsConfig", "name": ")" + w.name +
                             R"(Levels", "fields": {"configs": [)" + levels + "]}}");
        std::string type = w.placeholder ? "EmptyWorldConfig" : "WorldConfig";
        world.WriteAsset("Resources/Configs/Test/" + w.name + ".json",
                         R"({"type": "Scenes.Flarnow.Scripts.World.)" + type + R"(", "name": ")" + w.name +
                             R"(", "fields": {"name": ")" + w.name + R"(", "dataName": ")" + w.name +
                             R"(", "defaultUnlocked": )" + (w.defaultUnlocked ? "true" : "false") +
                             R"(, "levelsConfig": {"asset": "Configs/Test/)" + w.name + R"(Levels"}}})");
        list += std::string(list.empty() ? "" : ", ") + R"({"asset": "Configs/Test/)" + w.name + R"("})";
    }
    world.WriteAsset("Resources/Configs/Worlds/WorldsConfigs.json",
                     R"({"type": "Scenes.Flarnow.Scripts.World.WorldsConfigs", "name": "WorldsConfigs", "fields": {"worlds": [)" +
                         list + "]}}");
    world.WriteAsset("Scenes/MainMenu.json", R"({"objects": [{"name": "Menu"}]})");
}

/// Stores a finishing place for a chunk, as a passed run leaves it.
inline void StorePlace(const std::string& chunk, int place) { Engine::PlayerPrefs::SetInt(chunk + "_place", place); }

}  // namespace ProgressionTest
