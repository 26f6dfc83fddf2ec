/*
 * Static front for the physics world: settings, stepping and ray casts keep no state here and go
 * to PhysicsWorld, which holds the values. Gravity and the manual step are checked first, and a
 * refused value is logged and leaves the world untouched. Both Raycast overloads end in the one
 * that resolves the trigger choice and asks the world.
 */
#include "engine/physics/Physics.h"

#include "engine/core/Assert.h"
#include "engine/core/Debug.h"
#include "engine/physics/PhysicsChecks.h"
#include "engine/scene/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/internal/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace Engine {

Transform* RaycastHit::transform() const { return collider ? collider->transform() : nullptr; }

Vector3 Physics::gravity() { return PhysicsWorld::Get().gravity; }
void Physics::SetGravity(const Vector3& value) {
    ENGINE_MAIN_THREAD();
    if (!PhysicsChecks::Finite(value)) {
        Debug::LogError("Physics: refused a non-finite gravity (" + std::to_string(value.x) + ", " +
                        std::to_string(value.y) + ", " + std::to_string(value.z) + ")");
        return;
    }
    PhysicsWorld::Get().SetGravity(value);
}

bool Physics::autoSimulation() { return PhysicsWorld::Get().autoSimulation; }
void Physics::SetAutoSimulation(bool value) { PhysicsWorld::Get().autoSimulation = value; }
void Physics::Simulate(float step) {
    ENGINE_MAIN_THREAD();
    // Zero passes and still reaches Step; negative, infinite and NaN steps are refused.
    if (!(PhysicsChecks::Finite(step) && step >= 0)) {
        Debug::LogError("Physics: refused a simulation step of " + std::to_string(step) + " s (must be finite and >= 0)");
        return;
    }
    PhysicsWorld::Get().Step(step);
}

bool Physics::queriesHitTriggers() { return PhysicsWorld::Get().queriesHitTriggers; }
void Physics::SetQueriesHitTriggers(bool value) { PhysicsWorld::Get().queriesHitTriggers = value; }

void Physics::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    // The world is told which pairs collide, the reverse of ignore, so ignore = true passes false.
    PhysicsWorld::Get().SetLayerCollision(layer1, layer2, !ignore);
}

bool Physics::GetIgnoreLayerCollision(int layer1, int layer2) {
    // Layers outside 0..31 report false, the same as a colliding pair, without asking the world.
    if (layer1 < 0 || layer1 > 31 || layer2 < 0 || layer2 > 31) return false;
    return !PhysicsWorld::Get().LayersCollide(layer1, layer2);
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                      int layerMask, QueryTriggerInteraction triggers) {
    PhysicsWorld& world = PhysicsWorld::Get();
    // Collide yields true and Ignore false, whatever the global setting says.
    bool hitTriggers = triggers == QueryTriggerInteraction::UseGlobal ? world.queriesHitTriggers
                                                                      : triggers == QueryTriggerInteraction::Collide;
    // Clears what an earlier cast left in the caller's struct.
    hit = RaycastHit{};
    return world.Raycast(origin, direction, maxDistance, layerMask, hitTriggers, &hit);
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers) {
    RaycastHit ignored;
    return Raycast(origin, direction, ignored, maxDistance, layerMask, triggers);
}

std::vector<Rigidbody*> Physics::AllBodies() {
    // Current may be null, and then the list is empty.
    PhysicsWorld* world = PhysicsWorld::Current();
    return world ? world->Bodies() : std::vector<Rigidbody*>{};
}

}  // namespace Engine
