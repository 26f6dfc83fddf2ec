#pragma once
// Assembly of the vehicle on the level's build site: the connection points on
// the root piece, the build site (`Base`) with its default pose, its placed
// instances and the vehicle mass it computes at launch, and the placer that
// puts the root template on the site and every other template at the root
// piece's connection point of its type whose index the template names
// (`rootPlace`). Main thread only.

#include <map>
#include <vector>

#include "engine/runtime/MonoBehaviour.h"
#include "engine/math/Math.h"
#include "engine/tween/Tween.h"
#include "game_framework/toolbox/Singletons.h"
#include "gameplay/vehicle/LevelElements.h"
#include "gameplay/vehicle/Part.h"
#include "gameplay/vehicle/PartsAssets.h"
#include "gameplay/vehicle/SplinePath.h"

namespace Scenes::Flarnow::Scripts::Parts {

class ConnectionPointsGroup;

class ConnectionPoint : public Engine::MonoBehaviour {
public:
    Engine::Ref<PartTypeSO> partType;

    PartTypeSO* PartType() const { return partType.Get(); }
    ConnectionPointsGroup* Group();
    /// The number of child anchors, or 1 when the point has none.
    int ConnectionCount() const;
    /// The child anchor at the piece's sibling index when there is one, else the point itself.
    Engine::Transform* FindConnection(const Part* piece) const;
    /// Shows the point exactly when the instance's type and piece count fit it.
    void VerifyConnection(PartInstance* instance);
    void OnStartPlacing(PartInstance* instance) { VerifyConnection(instance); }
    void OnStopPlacing(PartInstance* instance) { VerifyConnection(instance); }

private:
    Engine::Ref<ConnectionPointsGroup> group;
};

class ConnectionPointsGroup : public Engine::MonoBehaviour {
public:
    std::vector<Engine::Ref<ConnectionPoint>> points;
    const std::vector<Engine::Ref<PartTypeSO>>& Types();
    void Awake() override;

private:
    std::vector<Engine::Ref<PartTypeSO>> types;
};

namespace Connection {

/// Gathers the connection points under it, per type, in hierarchy order, at creation.
class ConnectionPointsRoot : public Engine::MonoBehaviour {
public:
    /// The points of that type in hierarchy order, or null when there are none.
    const std::vector<Engine::Ref<ConnectionPoint>>* GetConnectionsForType(const PartTypeSO* type) const;
    void Awake() override;

private:
    std::map<const PartTypeSO*, std::vector<Engine::Ref<ConnectionPoint>>> points;
};

}  // namespace Connection

/// Puts chosen part templates on the build site (the build view calls Place).
class PartPlacer : public GameCore::Utils::Singletons::SceneSingleton<PartPlacer> {
public:
    /// Places a root template under the placer (it slides in along the placer's
    /// z axis from -10 in 0.1 s), or any other template at the root's
    /// connection point of its type with the template's `rootPlace` (a root
    /// still sliding in is first brought to its place).
    PartInstance* Place(PartTemplateSO* partTemplate);
    PartInstance* RootPart() const { return rootPart.Get(); }

private:
    PartInstance* PlaceRoot(PartTemplateSO* partTemplate);
    PartInstance* PlaceNormal(PartTemplateSO* partTemplate);
    Engine::Ref<PartInstance> rootPart;
    Engine::Ref<Connection::ConnectionPointsRoot> rootPartConnections;
    Engine::Tween rootSlide;
};

}  // namespace Scenes::Flarnow::Scripts::Parts

namespace Scenes::Flarnow::Scripts {

namespace Hero {
class HeroCharacter;
}

/// The build site of the level: a scene singleton and a level element.
class Base : public GameCore::Utils::Singletons::SceneSingleton<Base>,
             public Game::Elements::ILevelInit,
             public Game::Elements::ILevelStart,
             public Game::Elements::ILevelUpdate,
             public Game::Elements::ILevelStop,
             public Game::Elements::ILevelReset {
public:
    using PartInstance = Parts::PartInstance;

    /// The level's path, read by the rescues.
    Engine::Ref<SplinePath> mainPath;
    /// The hero standing on the site (it registers itself).
    Engine::Ref<Hero::HeroCharacter> heroCharacter;

    Parts::BasePart* GetBasePart() const { return basePart.Get(); }
    float TotalVehicleMass() const { return totalVehicleMass; }
    /// The vehicle's centre of mass at launch, in world space (mass-weighted over its bodies).
    Engine::Vector3 CenterOfVehicleMass() const { return centerOfVehicleMass; }
    bool IsPlaying() const { return isPlaying; }
    Zandrel::Scripts::Parts::BuildedCar& BuildedParts() { return buildedParts; }
    std::vector<PartInstance*> RegisteredInstances() const;
    /// The body on the site's own object, or null.
    Engine::Rigidbody* SiteBody() const;

    void RegisterInstance(PartInstance* instance);
    void UnRegisterInstance(PartInstance* instance);
    /// Stores the default pose and moves the site there.
    void SetDefaultPositionAndRotation(const Engine::Vector3& position, const Engine::Quaternion& rotation);
    void RestoreDefaultPositionAndRotation();

    void OnInit() override;
    void OnLevelStart() override;
    void OnLevelUpdate(float) override {}
    void OnLevelStop() override;
    void OnLevelReset() override;

private:
    Engine::Ref<Parts::BasePart> basePart;
    float totalVehicleMass = 0;
    Engine::Vector3 centerOfVehicleMass;
    bool isPlaying = false;
    Engine::Vector3 defaultPos;
    Engine::Quaternion defaultRot;
    std::vector<Engine::Ref<PartInstance>> registeredInstances;
    Zandrel::Scripts::Parts::BuildedCar buildedParts;
    Engine::Ref<Engine::Rigidbody> baseRigid;
};

}  // namespace Scenes::Flarnow::Scripts

namespace Zandrel::Scripts::Parts::Utils {

/// At launch, moves onto the vehicle's centre of mass along the chosen axes, then by `offset`.
class SnapToCenterOfMass : public Engine::MonoBehaviour, public Game::Elements::ILevelStart {
public:
    bool x = false, y = false, z = false;
    Engine::Vector3 offset;
    void OnLevelStart() override;
};

}  // namespace Zandrel::Scripts::Parts::Utils
