/*
 * Moves a walker between two groups of waypoints, drives an image's fill from a target's position,
 * and describes these components and several plain data types to the type registry. Awake collects
 * the waypoints and ChooseNext sends the agent to the first one; from then on Update tests for
 * arrival, switches side and calls ChooseNext again. The two components share no state.
 */
#include "gameplay/puzzle/SceneUtilities.h"

#include "engine/core/TypeRegistry.h"
#include "engine/math/Random.h"
#include "engine/scene/GameObject.h"
#include "gameplay/vehicle/LevelUtilities.h"

namespace Game::Scripts {

// The first destination lies on the side whose parent is farther away: at 3 units from the left
// parent and 8 from the right, goingLeft is false and the walk starts to the right. A missing
// parent counts as distance 0, and a tie goes right.
void Pedestrian::Awake() {
    auto gather = [](Engine::Transform* parent, std::vector<Engine::Ref<Engine::Transform>>& out) {
        out.clear();
        if (!parent) return;
        for (Engine::Transform* t : parent->gameObject()->GetComponentsInChildren<Engine::Transform>(true))
            if (t != parent) out.emplace_back(t);
    };
    gather(leftPointsTransform.Get(), leftPoints);
    gather(rightPointsTransform.Get(), rightPoints);
    if (!agent) agent = GetComponent<Engine::NavMeshAgent>();
    Engine::Vector3 here = transform()->position();
    float toLeft = leftPointsTransform ? Engine::Vector3::Distance(here, leftPointsTransform->position()) : 0;
    float toRight = rightPointsTransform ? Engine::Vector3::Distance(here, rightPointsTransform->position()) : 0;
    goingLeft = toLeft > toRight;
    // Taken once, before Update starts overwriting the agent's speed; reading it back later would
    // apply the time scale again and again.
    if (auto* a = agent.Get()) originSpeed = a->speed;
    ChooseNext();
}

// Clearing actualPoint first matters for an empty side: Update then skips the arrival test, so
// goingLeft stays as it is.
void Pedestrian::ChooseNext() {
    const auto& side = goingLeft ? leftPoints : rightPoints;
    actualPoint = nullptr;
    if (side.empty()) return;  // a side without waypoints: stand still
    actualPoint = side[static_cast<size_t>(Engine::Random::Range(0, static_cast<int>(side.size())))];
    if (auto* a = agent.Get(); a && actualPoint) a->SetDestination(actualPoint->position());
}

void Pedestrian::Update() {
    auto* a = agent.Get();
    if (!a) return;
    if (auto* point = actualPoint.Get();
        point && Engine::Vector3::Distance(transform()->position(), point->position()) <= distanceCheck) {
        // The flip must come before ChooseNext, which reads goingLeft to pick the list.
        goingLeft = !goingLeft;
        ChooseNext();
    }
    auto* time = Game::Scripts::TimeManager::Instance();
    // Scales the original speed, so 3.5 at a time scale of 0.5 gives 1.75, and a scale of 0 stops
    // the walk.
    a->speed = originSpeed * (time ? time->GameplayTimeScale() : 1.0f);
}

// Straight-line distances are used: with 10 units from start to end and the target 4 from the end,
// the fill is 1 - 4/10 = 0.6. A target farther from the end than the start is yields a negative
// value, passed on as it is.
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
    TypeRegistry::Class<Game::Scripts::Pedestrian>("Game.Scripts.Pedestrian")
        .Base<Engine::MonoBehaviour>()
        .Field<&Game::Scripts::Pedestrian::leftPointsTransform>("leftPointsTransform")
        .Field<&Game::Scripts::Pedestrian::rightPointsTransform>("rightPointsTransform")
        .Field<&Game::Scripts::Pedestrian::agent>("agent")
        .Field<&Game::Scripts::Pedestrian::distanceCheck>("distanceCheck")
        .Field<&Game::Scripts::Pedestrian::speed>("speed");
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
    // A plain struct, as ChapterSettings is, so it is registered without a component base.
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
