#include "engine/physics/Physics.h"

#include "engine/scene/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/internal/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace Engine {

Transform* RaycastHit::transform() const { return collider ? collider->transform() : nullptr; }

Vector3 Physics::gravity() { return PhysicsWorld::Get().gravity; }
void Physics::SetGravity(const Vector3& value) { PhysicsWorld::Get().SetGravity(value); }

bool Physics::autoSimulation() { return PhysicsWorld::Get().autoSimulation; }
void Physics::SetAutoSimulation(bool value) { PhysicsWorld::Get().autoSimulation = value; }
void Physics::Simulate(float step) { PhysicsWorld::Get().Step(step); }

bool Physics::queriesHitTriggers() { return PhysicsWorld::Get().queriesHitTriggers; }
void Physics::SetQueriesHitTriggers(bool value) { PhysicsWorld::Get().queriesHitTriggers = value; }

void Physics::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    PhysicsWorld::Get().SetLayerCollision(layer1, layer2, !ignore);
}

bool Physics::GetIgnoreLayerCollision(int layer1, int layer2) {
    if (layer1 < 0 || layer1 > 31 || layer2 < 0 || layer2 > 31) return false;
    return !PhysicsWorld::Get().LayersCollide(layer1, layer2);
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                      int layerMask, QueryTriggerInteraction triggers) {
    PhysicsWorld& world = PhysicsWorld::Get();
    bool hitTriggers = triggers == QueryTriggerInteraction::UseGlobal ? world.queriesHitTriggers
                                                                      : triggers == QueryTriggerInteraction::Collide;
    hit = RaycastHit{};
    return world.Raycast(origin, direction, maxDistance, layerMask, hitTriggers, &hit);
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers) {
    RaycastHit ignored;
    return Raycast(origin, direction, ignored, maxDistance, layerMask, triggers);
}

std::vector<Rigidbody*> Physics::AllBodies() {
    PhysicsWorld* world = PhysicsWorld::Current();
    return world ? world->Bodies() : std::vector<Rigidbody*>{};
}

}  // namespace Engine
