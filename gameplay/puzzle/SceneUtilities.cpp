#include "gameplay/puzzle/SceneUtilities.h"

#include "engine/core/TypeRegistry.h"

namespace Game::Scripts {

void FillProgress::Update() {
    auto* image = img.Get();
    if (!image || !start || !end || !target) return;
    float full = Engine::Vector3::Distance(start->position(), end->position());
    if (full <= 0) return;  // start and end coincide: there is no way to measure
    image->SetFillAmount(1 - Engine::Vector3::Distance(target->position(), end->position()) / full);
}

}  // namespace Game::Scripts

namespace Gameplay {

void RegisterSceneUtilityTypes() {
    using Engine::TypeRegistry;
    TypeRegistry::Class<Game::Scripts::FillProgress>("Game.Scripts.FillProgress")
        .Base<Engine::MonoBehaviour>()
        .Field<&Game::Scripts::FillProgress::img>("img")
        .Field<&Game::Scripts::FillProgress::start>("start")
        .Field<&Game::Scripts::FillProgress::end>("end")
        .Field<&Game::Scripts::FillProgress::target>("target");
    TypeRegistry::Enum<TerrainTypes>("TerrainTypes", {{"Road", TerrainTypes::Road},
                                                      {"Grass", TerrainTypes::Grass},
                                                      {"Air", TerrainTypes::Air},
                                                      {"Rocks", TerrainTypes::Rocks},
                                                      {"Water", TerrainTypes::Water}});
    TypeRegistry::Class<Terrain>("Terrain").Base<Engine::MonoBehaviour>().Field<&Terrain::myType>("myType");
    TypeRegistry::Class<SelectivePair>("SelectivePair")
        .Field<&SelectivePair::PartPosition>("PartPosition")
        .Field<&SelectivePair::partName>("partName");
    TypeRegistry::Class<SelectiveConnections>("SelectiveConnections")
        .Base<Engine::MonoBehaviour>()
        .Field<&SelectiveConnections::partPairs>("partPairs");
    using Game::Scriptable::ChapterSettings;
    TypeRegistry::Class<ChapterSettings>("Game.Scriptable.ChapterSettings")
        .Field<&ChapterSettings::sprite>("sprite")
        .Field<&ChapterSettings::ID>("ID")
        .Field<&ChapterSettings::IsUnlocked>("IsUnlocked")
        .Field<&ChapterSettings::IsDone>("IsDone");
}

}  // namespace Gameplay
