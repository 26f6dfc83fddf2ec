#pragma once
// Internal to engine/physics: the Bullet world of the current runtime and the
// bookkeeping of the components in it. Made on first use; owned by the
// physics system it registers on the runtime, so it dies with the runtime
// (after every object was torn down). Main thread only.

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "engine/math/Math.h"
#include "engine/physics/Physics.h"

namespace Engine {

class Collider;
class Joint;
class Rigidbody;
class WheelCollider;

inline btVector3 ToBt(const Vector3& v) { return {v.x, v.y, v.z}; }
inline Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(const Quaternion& q) { return {q.x, q.y, q.z, q.w}; }
inline Quaternion FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }

/// What a Bullet collision object stands for (its user index).
enum class PhysicsObjectKind : int { None = 0, Collider = 1, Body = 2 };

class PhysicsWorld {
public:
    /// The world of the current runtime, or null when none was made.
    static PhysicsWorld* Current();
    /// The world of the current runtime, made (and its system registered) on first use.
    static PhysicsWorld& Get();
    ~PhysicsWorld();

    void Add(Rigidbody* body);
    void Remove(Rigidbody* body);
    void Add(Collider* collider);
    void Remove(Collider* collider);
    void Add(Joint* joint);
    void Remove(Joint* joint);
    /// Colliders look for their body again before the next step or query.
    void InvalidateAttachments() { attachmentsDirty_ = dirty_ = true; }
    /// A shape, mass or joint setting changed: Refresh has work to do.
    void MarkDirty() { dirty_ = true; }
    /// The body's flags changed: re-add it so Bullet and the pair filter see them.
    void Readd(Rigidbody* body);

    /// Brings Bullet up to date with the components: attachments, shapes, mass
    /// properties, constraints. Cheap when nothing changed.
    void Refresh();
    /// One full step (see Physics.h).
    void Step(float step);
    bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                 bool hitTriggers, RaycastHit* hit, const btCollisionObject* ignore = nullptr);

    const std::vector<Rigidbody*>& Bodies() const { return bodies_; }
    btDiscreteDynamicsWorld& Bullet() { return *world_; }

    Vector3 gravity{0, -9.81f, 0};
    bool autoSimulation = true;
    bool queriesHitTriggers = true;
    void SetGravity(const Vector3& value);
    void SetLayerCollision(int a, int b, bool collide);
    bool LayersCollide(int a, int b) const { return (layerMasks_[a & 31] >> (b & 31)) & 1u; }

    /// The collider a manifold point or ray hit refers to (index: compound child).
    static Collider* ColliderOf(const btCollisionObject* object, int childIndex);
    /// The body a Bullet object belongs to (a body, or a collider's attached body).
    static Rigidbody* BodyOf(const btCollisionObject* object);

private:
    PhysicsWorld();
    void ResolveAttachments();
    void SyncFromTransforms();
    void WriteBack();
    void CheckJointBreaks(float step);
    void ReportContacts();
    void Place(Collider* collider, Rigidbody* body);
    void Unplace(Collider* collider);
    void Reinsert(btCollisionObject* object);
    Rigidbody* FindBody(const Collider* collider) const;
    void DropConstraint(Joint* joint);
    void BuildConstraint(Joint* joint, Rigidbody* own, Rigidbody* other);
    void ForgetPairs(const Collider* collider);

    std::unique_ptr<btDefaultCollisionConfiguration> configuration_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btBroadphaseInterface> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;
    std::unique_ptr<btOverlapFilterCallback> filter_;

    std::vector<Rigidbody*> bodies_;
    std::vector<Collider*> colliders_;
    std::vector<Joint*> joints_;
    std::vector<WheelCollider*> wheels_;
    std::array<uint32_t, 32> layerMasks_;
    bool attachmentsDirty_ = true;
    bool dirty_ = true;
    bool refreshing_ = false;

    struct Pair {
        Collider* a;
        Collider* b;
        bool operator==(const Pair&) const = default;
    };
    struct PairHash {
        size_t operator()(const Pair& p) const {
            return std::hash<const void*>()(p.a) * 31 + std::hash<const void*>()(p.b);
        }
    };
    struct Touch {
        bool trigger = false;
        Vector3 impulse;  // on b, from a
        std::vector<ContactPoint> points;  // from a's side
    };
    std::unordered_map<Pair, Touch, PairHash> touching_;
};

}  // namespace Engine
