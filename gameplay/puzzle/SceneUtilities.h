#pragma once
// Small scene components: an image filled by a target's way between two
// points, a terrain kind marker, a list of selective part connections and a
// chapter record (data read by nothing). Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/runtime/MonoBehaviour.h"
#include "engine/scene/Transform.h"
#include "engine/physics/NavMeshAgent.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiAssets.h"

namespace Game::Scripts {

/// Walks between random waypoints of two sides, crossing over each time it arrives.
class Pedestrian : public Engine::MonoBehaviour {
public:
    Engine::Ref<Engine::Transform> leftPointsTransform, rightPointsTransform;
    Engine::Ref<Engine::NavMeshAgent> agent;
    std::vector<Engine::Ref<Engine::Transform>> leftPoints, rightPoints;
    Engine::Ref<Engine::Transform> actualPoint;
    float distanceCheck = 0.1f;  ///< units from a waypoint that count as arrived
    float speed = 1;             ///< not read
    bool goingLeft = false;
    float originSpeed = 0;

    void Awake() override;
    void Update() override;

private:
    void ChooseNext();
};

/// Fill = how far `target` has come from `start` towards `end` (1 - distance to end / full distance).
class FillProgress : public Engine::MonoBehaviour {
public:
    Engine::Ref<Engine::Image> img;
    Engine::Ref<Engine::Transform> start, end, target;
    void Update() override;
};

}  // namespace Game::Scripts

enum class TerrainTypes { Road = 0, Grass = 1, Air = 2, Rocks = 3, Water = 4 };

class Terrain : public Engine::MonoBehaviour {
public:
    TerrainTypes myType = TerrainTypes::Road;
    TerrainTypes MyType() const { return myType; }
};

struct SelectivePair {
    Engine::Ref<Engine::Transform> PartPosition;
    std::string partName;  ///< the name of a part template object
};

class SelectiveConnections : public Engine::MonoBehaviour {
public:
    std::vector<SelectivePair> partPairs;
};

namespace Game::Scriptable {

struct ChapterSettings {
    Engine::Ref<Engine::Sprite> sprite;
    int32_t ID = 0;
    bool IsUnlocked = false;
    bool IsDone = false;
};

}  // namespace Game::Scriptable

namespace Gameplay {
void RegisterSceneUtilityTypes();
}  // namespace Gameplay
