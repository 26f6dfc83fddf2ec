/*
 * Builds the vehicle on its site, measures it at launch and puts the site back on reset.
 * PartPlacer::Place goes one of two ways: a root template becomes the stored root piece, and any
 * other template looks up its type among the connection points gathered from that root, so the
 * root has to be placed first. ConnectionPointsRoot keeps those points in hierarchy order, and a
 * point's index in its list is what rootPlace is matched against. Base sums the vehicle's bodies
 * in OnLevelStart, and SnapToCenterOfMass reads the result, so it depends on Base having started
 * first.
 */
#include "gameplay/vehicle/Assembly.h"

#include <algorithm>

#include "engine/physics/Rigidbody.h"
#include "engine/tween/Tween.h"

namespace Scenes::Flarnow::Scripts::Parts {

// ---- connection points ----

ConnectionPointsGroup* ConnectionPoint::Group() {
    // The search runs only while the reference is empty, so a point later moved under another
    // group goes on reporting the first.
    if (!group) group = GetComponentInParent<ConnectionPointsGroup>(true);
    return group.Get();
}

int ConnectionPoint::ConnectionCount() const { return std::max(1, transform()->childCount()); }

Engine::Transform* ConnectionPoint::FindConnection(const Part* piece) const {
    // A null piece counts as index 0. With two anchors, indices 0 and 1 give the children and
    // index 2 falls back to the point itself.
    int index = piece ? piece->transform()->GetSiblingIndex() : 0;
    return index < transform()->childCount() ? transform()->GetChild(index) : transform();
}

void ConnectionPoint::VerifyConnection(PartInstance* instance) {
    bool fits = instance && instance->PartType() == partType.Get() &&
                static_cast<int>(instance->parts().size()) == ConnectionCount();
    gameObject()->SetActive(fits);
}

const std::vector<Engine::Ref<PartTypeSO>>& ConnectionPointsGroup::Types() {
    // An empty list means not built yet. Once it has an entry it is not rebuilt, so points added
    // later are not picked up.
    if (types.empty()) {
        if (points.empty())
            for (ConnectionPoint* point : GetComponentsInChildren<ConnectionPoint>(true)) points.emplace_back(point);
        for (const auto& point : points) {
            if (!point) continue;
            PartTypeSO* type = point->PartType();
            // Types are compared by address and kept in order of first appearance: points of types
            // A, A, B give A, B.
            if (std::none_of(types.begin(), types.end(), [&](const auto& t) { return t.Get() == type; }))
                types.emplace_back(type);
        }
    }
    return types;
}

void ConnectionPointsGroup::Awake() { Types(); }

namespace Connection {

void ConnectionPointsRoot::Awake() {
    // Cleared first so that a second run does not list each point twice.
    points.clear();
    for (ConnectionPoint* point : GetComponentsInChildren<ConnectionPoint>(true))
        points[point->PartType()].emplace_back(point);
}

const std::vector<Engine::Ref<ConnectionPoint>>* ConnectionPointsRoot::GetConnectionsForType(const PartTypeSO* type) const {
    // Unlike operator[], find adds no empty list for an unknown type. The returned pointer is good
    // until Awake clears the map again.
    auto it = points.find(type);
    return it == points.end() ? nullptr : &it->second;
}

}  // namespace Connection

// ---- PartPlacer ----

PartInstance* PartPlacer::Place(PartTemplateSO* partTemplate) {
    if (!partTemplate || !partTemplate->Type()) return nullptr;
    return partTemplate->Type()->IsRoot() ? PlaceRoot(partTemplate) : PlaceNormal(partTemplate);
}

PartInstance* PartPlacer::PlaceRoot(PartTemplateSO* partTemplate) {
    // Requested before anything is stored, so a failed request leaves the earlier root and its
    // connections in use.
    PartInstance* instance = PartPool::Request(partTemplate);
    if (!instance) return nullptr;
    rootPart = instance;
    Engine::Transform* root = instance->transform();
    root->SetParent(transform(), false);
    root->SetLocalPosition({0, 0, -10});
    root->SetLocalRotation(Engine::Quaternion::Identity());
    rootPartConnections = instance->GetComponentInChildren<Connection::ConnectionPointsRoot>(true);
    rootSlide = Engine::Tweens::LocalMoveAxis(root, 2, 0, 0.1f).SetEase(Engine::Ease::Flash);
    return instance;
}

PartInstance* PartPlacer::PlaceNormal(PartTemplateSO* partTemplate) {
    if (!rootPart || !rootPartConnections) return nullptr;
    const auto* points = rootPartConnections->GetConnectionsForType(partTemplate->Type());
    if (!points) return nullptr;
    // The anchors must stand where the root comes to rest before parts go to them.
    if (rootSlide.IsActive()) rootSlide.Complete();
    std::vector<Part*> rootPieces = rootPart->parts();
    Part* rootPiece = rootPieces.empty() ? nullptr : rootPieces.front();
    PartInstance* kept = nullptr;
    // One copy is requested per point, and a copy stays only if its rootPlace equals the index.
    // With four points and rootPlace 2, the copies for 0, 1 and 3 are destroyed; with rootPlace 4
    // none is kept and the result is null.
    for (size_t i = 0; i < points->size(); ++i) {
        PartInstance* instance = PartPool::Request(partTemplate);
        if (!instance) continue;
        ConnectionPoint* point = (*points)[i].Get();
        if (static_cast<int>(i) != instance->rootPlace || !point) {
            // Gone at once, so that nothing (the vehicle record, the level, the
            // pool) keeps a piece of a copy that is not part of the build.
            Engine::Object::DestroyImmediate(instance->gameObject());
            continue;
        }
        instance->transform()->SetParent(transform(), true);
        instance->transform()->SetPositionAndRotation(point->transform()->position(), point->transform()->rotation());
        for (Part* piece : instance->parts()) {
            Engine::Transform* anchor = point->FindConnection(piece);
            piece->basePlacement = anchor->gameObject();
            // Rotation comes first because the start position is taken along the piece's own up
            // axis. With up at (0, 1, 0) and the anchor at (1, 2, 3), the piece starts at (1, 12,
            // 3) and moves to the anchor.
            piece->transform()->SetRotation(anchor->rotation());
            Engine::Vector3 target = anchor->position();
            piece->transform()->SetPosition(target + piece->transform()->up() * 10.0f);
            Engine::Tweens::Move(piece->transform(), target, 0.25f);
            piece->parent = rootPiece;
        }
        kept = instance;
    }
    return kept;
}

}  // namespace Scenes::Flarnow::Scripts::Parts

namespace Scenes::Flarnow::Scripts {

// ---- Base ----

std::vector<Base::PartInstance*> Base::RegisteredInstances() const {
    std::vector<PartInstance*> alive;
    for (const auto& instance : registeredInstances)
        if (instance) alive.push_back(instance.Get());
    return alive;
}

Engine::Rigidbody* Base::SiteBody() const { return GetComponent<Engine::Rigidbody>(); }

void Base::RegisterInstance(PartInstance* instance) {
    if (!instance) return;
    if (std::none_of(registeredInstances.begin(), registeredInstances.end(), [&](const auto& r) { return r.Get() == instance; }))
        registeredInstances.emplace_back(instance);
}

void Base::UnRegisterInstance(PartInstance* instance) {
    // Empty references are swept out along with the given instance.
    std::erase_if(registeredInstances, [&](const auto& r) { return r.Get() == instance || !r; });
}

void Base::SetDefaultPositionAndRotation(const Engine::Vector3& position, const Engine::Quaternion& rotation) {
    defaultPos = position;
    defaultRot = rotation;
    RestoreDefaultPositionAndRotation();
}

void Base::RestoreDefaultPositionAndRotation() { transform()->SetPositionAndRotation(defaultPos, defaultRot); }

void Base::OnInit() {
    defaultPos = transform()->position();
    defaultRot = transform()->rotation();
    RestoreDefaultPositionAndRotation();
}

void Base::OnLevelStart() {
    // The pieces still hang under the site here: every body but the site's own is the vehicle's.
    Engine::Rigidbody* own = SiteBody();
    float mass = 0;
    Engine::Vector3 weighted;
    for (Engine::Rigidbody* body : GetComponentsInChildren<Engine::Rigidbody>()) {
        if (body == own) continue;
        mass += body->mass();
        // Builds a mass-weighted sum: bodies of mass 2 at x = 0 and 6 at x = 4 give 24, and 24 / 8
        // puts the centre at x = 3.
        weighted += body->worldCenterOfMass() * body->mass();
    }
    // Guards the division; a launch without vehicle bodies keeps the previous mass and centre.
    if (mass > 0) {
        totalVehicleMass = mass;
        centerOfVehicleMass = weighted / mass;
    }
    basePart = GetComponentInChildren<Parts::BasePart>();
    for (PartInstance* instance : RegisteredInstances())
        if (instance->PartType() && instance->PartType()->IsRoot())
            baseRigid = instance->GetComponentInChildren<Engine::Rigidbody>();
    isPlaying = true;
}

void Base::OnLevelStop() { isPlaying = false; }

void Base::OnLevelReset() {
    // Only the pose and the builded parts are reset; the registered instances and the measured
    // mass stay.
    RestoreDefaultPositionAndRotation();
    buildedParts.Reset();
}

}  // namespace Scenes::Flarnow::Scripts

namespace Zandrel::Scripts::Parts::Utils {

void SnapToCenterOfMass::OnLevelStart() {
    auto* site = Scenes::Flarnow::Scripts::Base::Instance();
    if (!site) return;
    Engine::Vector3 centre = site->CenterOfVehicleMass();
    Engine::Vector3 position = transform()->position();
    // Unchosen axes keep their own value. With only y set, position (1, 2, 3), centre (5, 6, 7)
    // and offset (0, -1, 0) give (1, 5, 3).
    if (x) position.x = centre.x;
    if (y) position.y = centre.y;
    if (z) position.z = centre.z;
    transform()->SetPosition(position + offset);
}

}  // namespace Zandrel::Scripts::Parts::Utils
