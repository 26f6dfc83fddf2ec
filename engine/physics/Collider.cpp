/*
 * Turns collider settings into Bullet shapes and matching volumes at a given world scale. A change
 * only sets a dirty flag and, while the collider is in a world, marks that world dirty too;
 * nothing is rebuilt on the spot. OnEnable adds the collider to the physics world, while
 * disabling, destroying and the destructor take it out. BuildShape and Volume apply the same scale
 * rules for each primitive, so a change to one needs the same change in the other.
 */
#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Assert.h"
#include "engine/core/Debug.h"
#include "engine/scene/GameObject.h"
#include "engine/physics/PhysicsChecks.h"
#include "engine/physics/internal/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace Engine {

namespace {
Vector3 Abs(const Vector3& v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
float MaxOf(const Vector3& v) { return std::max({v.x, v.y, v.z}); }
constexpr float kPi = 3.14159265358979f;
}  // namespace

// ---- Collider -----------------------------------------------------------------------------

Collider::Collider() = default;

Collider::~Collider() {
    if (world_) world_->Remove(this);
}

Rigidbody* Collider::attachedRigidbody() const {
    // body_ is a cached result, so pending changes are brought up to date before it is read; this
    // getter can therefore do real work.
    if (world_) world_->Refresh();
    return body_;
}

void Collider::SetIsTrigger(bool value) {
    ENGINE_MAIN_THREAD();
    if (isTrigger_ == value) return;
    isTrigger_ = value;
    ShapeChanged();
}

void Collider::SetSharedMaterial(PhysicMaterial* material) {
    ENGINE_MAIN_THREAD();
    sharedMaterial_ = material;
    ShapeChanged();
}

void Collider::ShapeChanged() {
    ENGINE_MAIN_THREAD();
    // Set even without a world, so a change made while the collider is disabled is not lost.
    shapeDirty_ = true;
    if (world_) world_->MarkDirty();
}

bool Collider::AcceptPose() {
    Transform* t = transform();
    if (PhysicsChecks::Finite(t->position()) && PhysicsChecks::Finite(t->rotation()) &&
        PhysicsChecks::Finite(t->lossyScale())) {
        refusedPose_ = false;
        return true;
    }
    // Logs only on the first refusal in a row; a finite pose clears the flag, so a later bad pose
    // is reported again.
    if (!refusedPose_)
        Debug::LogError("Collider of '" + ObjectName() +
                        "': refused a non-finite position, rotation or scale of its transform; the physics uses none of it "
                        "until they are finite");
    refusedPose_ = true;
    return false;
}

void Collider::OnEnable() { PhysicsWorld::Get().Add(this); }

void Collider::OnDisable() {
    if (world_) world_->Remove(this);
}

void Collider::OnDestroy() {
    if (world_) world_->Remove(this);
}

// A new parent can put a different Rigidbody above this object, while the shape itself is not
// marked dirty.
void Collider::OnTransformParentChanged() {
    if (world_) world_->InvalidateAttachments();
}

// ---- primitive shapes ---------------------------------------------------------------------

std::unique_ptr<btCollisionShape> BoxCollider::BuildShape(const Vector3& scale, bool) {
    // Bullet takes half extents, and Abs undoes mirroring: size (2, 1, 1) at scale (-1, 3, 1)
    // gives (1, 1.5, 0.5).
    Vector3 half = Abs(Vector3::Scale(size_, scale)) * 0.5f;
    auto shape = std::make_unique<btBoxShape>(ToBt(half));
    // Bullet keeps its margin inside the box; thin boxes need a thinner margin.
    float smallest = std::min({half.x, half.y, half.z});
    // A smallest half extent of 0.5 gives 0.1, capped to 0.04; one of 0.1 gives 0.02, and a flat
    // box gets 0.
    shape->setMargin(std::max(0.0f, std::min(0.04f, smallest * 0.2f)));
    return shape;
}

float BoxCollider::Volume(const Vector3& scale) const {
    Vector3 s = Abs(Vector3::Scale(size_, scale));
    return s.x * s.y * s.z;
}

std::unique_ptr<btCollisionShape> SphereCollider::BuildShape(const Vector3& scale, bool) {
    // A sphere cannot stretch, so the largest axis scale wins: radius 0.5 at scale (1, -3, 2)
    // becomes 1.5.
    return std::make_unique<btSphereShape>(std::fabs(radius_) * MaxOf(Abs(scale)));
}

float SphereCollider::Volume(const Vector3& scale) const {
    float r = std::fabs(radius_) * MaxOf(Abs(scale));
    return 4.0f / 3.0f * kPi * r * r * r;
}

float CapsuleCollider::ScaledRadius(const Vector3& scale) const {
    Vector3 s = Abs(scale);
    // The radius follows the larger scale of the two axes across the capsule. A direction other
    // than 0 or 2 counts as Y, here and in ScaledHeight and BuildShape.
    float across = direction_ == 0 ? std::max(s.y, s.z) : direction_ == 2 ? std::max(s.x, s.y) : std::max(s.x, s.z);
    return std::fabs(radius_) * across;
}

float CapsuleCollider::ScaledHeight(const Vector3& scale) const {
    Vector3 s = Abs(scale);
    float along = direction_ == 0 ? s.x : direction_ == 2 ? s.z : s.y;
    return std::fabs(height_) * along;
}

std::unique_ptr<btCollisionShape> CapsuleCollider::BuildShape(const Vector3& scale, bool) {
    float r = ScaledRadius(scale);
    // Bullet wants the length between the cap centres. Height 2 with radius 0.5 leaves 1; height
    // 0.5 leaves 0, which makes a sphere.
    float cylinder = std::max(0.0f, ScaledHeight(scale) - 2 * r);
    if (direction_ == 0) return std::make_unique<btCapsuleShapeX>(r, cylinder);
    if (direction_ == 2) return std::make_unique<btCapsuleShapeZ>(r, cylinder);
    return std::make_unique<btCapsuleShape>(r, cylinder);
}

float CapsuleCollider::Volume(const Vector3& scale) const {
    float r = ScaledRadius(scale);
    float cylinder = std::max(0.0f, ScaledHeight(scale) - 2 * r);
    return kPi * r * r * (cylinder + 4.0f / 3.0f * r);
}

// ---- meshes -------------------------------------------------------------------------------

MeshCollider::MeshCollider() = default;
MeshCollider::~MeshCollider() = default;

void MeshCollider::SetMesh(std::vector<Vector3> vertices, std::vector<int> triangles) {
    vertices_ = std::move(vertices);
    triangles_ = std::move(triangles);
    ShapeChanged();
}

std::unique_ptr<btCollisionShape> MeshCollider::BuildShape(const Vector3& scale, bool onDynamicBody) {
    mesh_.reset();
    if (vertices_.empty()) return nullptr;
    if (!convex_ && onDynamicBody)
        Debug::LogWarning("MeshCollider on '" + ObjectName() + "': a concave mesh on a dynamic body uses its convex hull");
    if (convex_ || onDynamicBody) {
        auto hull = std::make_unique<btConvexHullShape>();
        // Passing false puts off the bounding box update, which then runs once after the loop
        // instead of per point.
        for (const Vector3& v : vertices_) hull->addPoint(ToBt(Vector3::Scale(v, scale)), false);
        hull->recalcLocalAabb();
        return hull;
    }
    mesh_ = std::make_unique<btTriangleMesh>();
    int count = static_cast<int>(vertices_.size());
    // One or two leftover indices at the end are ignored: 7 indices give 2 triangles.
    for (size_t i = 0; i + 2 < triangles_.size(); i += 3) {
        int a = triangles_[i], b = triangles_[i + 1], c = triangles_[i + 2];
        if (a < 0 || b < 0 || c < 0 || a >= count || b >= count || c >= count) {
            Debug::LogWarning("MeshCollider on '" + ObjectName() + "': triangle index out of range; triangle skipped");
            continue;
        }
        mesh_->addTriangle(ToBt(Vector3::Scale(vertices_[a], scale)), ToBt(Vector3::Scale(vertices_[b], scale)),
                           ToBt(Vector3::Scale(vertices_[c], scale)));
    }
    if (mesh_->getNumTriangles() == 0) {
        mesh_.reset();
        return nullptr;
    }
    // The shape reads the triangles through this pointer and does not copy them, so mesh_ must
    // stay alive as long as the shape is used.
    return std::make_unique<btBvhTriangleMeshShape>(mesh_.get(), true);
}

float MeshCollider::Volume(const Vector3& scale) const {
    // Closed meshes: the signed tetrahedra sum; otherwise the bounding box.
    int count = static_cast<int>(vertices_.size());
    // Each triangle forms a tetrahedron with the local origin. For corners at the origin and the
    // three unit points, the three faces through the origin add 0 and the fourth adds 1/6 in size.
    double sum = 0;
    for (size_t i = 0; i + 2 < triangles_.size(); i += 3) {
        int a = triangles_[i], b = triangles_[i + 1], c = triangles_[i + 2];
        if (a < 0 || b < 0 || c < 0 || a >= count || b >= count || c >= count) continue;
        Vector3 p = Vector3::Scale(vertices_[a], scale), q = Vector3::Scale(vertices_[b], scale),
                r = Vector3::Scale(vertices_[c], scale);
        sum += Vector3::Dot(p, Vector3::Cross(q, r)) / 6.0;
    }
    // The absolute value makes the winding direction irrelevant.
    if (std::fabs(sum) > 1e-6) return static_cast<float>(std::fabs(sum));
    if (vertices_.empty()) return 0;
    Vector3 lo = Vector3::Scale(vertices_[0], scale), hi = lo;
    for (const Vector3& v : vertices_) {
        Vector3 s = Vector3::Scale(v, scale);
        lo = Vector3::Min(lo, s);
        hi = Vector3::Max(hi, s);
    }
    Vector3 size = hi - lo;
    // The floor keeps a flat mesh from having no volume: a 10 by 0 by 10 sheet gives 0.1.
    return std::max(size.x, 1e-3f) * std::max(size.y, 1e-3f) * std::max(size.z, 1e-3f);
}

}  // namespace Engine
