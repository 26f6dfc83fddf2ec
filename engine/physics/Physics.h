#pragma once
// The physics scene over Bullet: global settings, the layer collision matrix,
// ray casts and the manual step. Rigid bodies, colliders, joints and wheels are
// components (Rigidbody.h, Collider.h, Joint.h, WheelCollider.h); they join the
// physics world of the current runtime when enabled and leave it when disabled
// or destroyed. The world is made on first use and dies with its runtime, so
// every setting here returns to its default at Runtime::Reset.
//
// Each fixed step of the frame loop (after FixedUpdate) runs, while
// autoSimulation is on:
//   1. sync: moved transforms (static and kinematic objects, teleported
//      bodies) and changed colliders are written to Bullet;
//   2. wheel suspension and the forces added since the last step are applied,
//      then drag as v·max(0, 1 − drag·dt) (Bullet's own damping stays at 0);
//   3. the Bullet step of fixedDeltaTime;
//   4. poses of dynamic bodies are written back to their transforms, parents
//      before children;
//   5. joints whose force or torque exceeded their break limits are removed,
//      OnJointBreak(force) goes to every component of their object, then the
//      joint component is destroyed;
//   6. trigger and collision enter/stay/exit reach every component of the
//      collider's object and, when different, of its body's object.
// Everything runs on the main thread.

#include <vector>

#include "engine/scene/LayerMask.h"
#include "engine/math/Math.h"

namespace Engine {

class Collider;
class Rigidbody;
class GameObject;
class Transform;

/// How AddForce and AddTorque interpret their vector.
enum class ForceMode {
    Force = 0,          ///< N, scaled by the step and the mass (or inertia)
    Impulse = 1,        ///< N·s, scaled by the mass (or inertia)
    VelocityChange = 2, ///< m/s added as is (rad/s for torque: inertia ignored)
    Acceleration = 5,   ///< m/s², scaled by the step only
};

/// Whether ray casts report trigger colliders.
enum class QueryTriggerInteraction { UseGlobal = 0, Ignore = 1, Collide = 2 };

struct RaycastHit {
    Vector3 point;
    Vector3 normal;
    float distance = 0;
    Collider* collider = nullptr;
    /// The body the hit collider belongs to, or null for a static collider.
    Rigidbody* rigidbody = nullptr;
    Transform* transform() const;
};

struct ContactPoint {
    Vector3 point;
    Vector3 normal;  ///< points from the other collider towards this one
    float separation = 0;
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

/// What OnCollisionEnter/Stay/Exit receive: the other side of the contact.
struct Collision {
    Collider* collider = nullptr;    ///< the other collider
    Rigidbody* rigidbody = nullptr;  ///< the other collider's body, or null
    GameObject* gameObject = nullptr;
    Transform* transform = nullptr;
    /// Total impulse of the pair in this step (N·s), along the contact normals.
    Vector3 impulse;
    /// Velocity of the other body relative to this one at the step's end.
    Vector3 relativeVelocity;
    std::vector<ContactPoint> contacts;
    int contactCount() const { return static_cast<int>(contacts.size()); }
};

class Physics {
public:
    static constexpr int AllLayers = -1;
    static constexpr int DefaultRaycastLayers = ~(1 << 2);  // all but "Ignore Raycast"
    /// The solver velocity iteration count of the original engine's default settings.
    static constexpr int defaultSolverVelocityIterations = 1;

    static Vector3 gravity();
    static void SetGravity(const Vector3& value);

    /// On (default): the frame loop steps physics in its fixed steps. Off: no
    /// stepping, no sync and no contact callbacks until Simulate is called.
    static bool autoSimulation();
    static void SetAutoSimulation(bool value);
    /// One full physics step of `step` seconds (see the top of this file).
    static void Simulate(float step);

    /// Whether ray casts hit triggers when asked with UseGlobal (default true).
    static bool queriesHitTriggers();
    static void SetQueriesHitTriggers(bool value);

    /// The layer collision matrix (symmetric; every pair collides by default).
    static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layer1, int layer2);

    /// The closest hit along the ray within maxDistance, on layers in layerMask.
    /// A zero direction never hits.
    static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                        float maxDistance = Mathf::Infinity, int layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance = Mathf::Infinity,
                        int layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    /// Every body of the physics world (enabled, on active objects), in a repeatable order.
    static std::vector<Rigidbody*> AllBodies();
};

}  // namespace Engine
