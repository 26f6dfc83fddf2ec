/*
 * Keeps snapshots of rigid bodies so their motion state can be put back later, switches automatic
 * simulation on and off, and computes jump and trajectory vectors. The freeze flag and the
 * snapshot list live in one shared State, reached through Shared(). A body has to be registered
 * before it can be restored, and lookups go through Find, which also clears out entries of
 * destroyed bodies. The trajectory functions and VectorPid do not touch that state.
 */
#include "game_framework/physics/PhysicsUtils.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Debug.h"
#include "engine/runtime/Runtime.h"
#include "engine/runtime/Time.h"
#include "engine/physics/Physics.h"

namespace GameCore::Utils {

using Engine::Quaternion;
using Engine::Rigidbody;
using Engine::Vector3;

namespace {

struct State {
    bool frozen = false;
    std::vector<std::shared_ptr<PhysicsUtils::RigidBodyData>> registry;  // registration order
};

State& Shared() {
    static State state;
    static bool hooked = false;
    // The flag sits outside State, so a runtime reset does not clear it and the handler is added
    // only once. It is set before Add, and the handler's own call to Shared() therefore skips this
    // block.
    if (!hooked) {
        hooked = true;
        Engine::Runtime::OnReset().Add([] { Shared() = State{}; });
    }
    return state;
}

/// The entry of `body`, dropping entries whose body is gone on the way.
std::shared_ptr<PhysicsUtils::RigidBodyData> Find(Rigidbody* body) {
    auto& registry = Shared().registry;
    // Purging first means no remaining entry has a null body, so Find(nullptr) matches nothing and
    // serves as a pure clean-up.
    std::erase_if(registry, [](const auto& entry) { return entry->rigidbody() == nullptr; });
    for (auto& entry : registry)
        if (entry->rigidbody() == body) return entry;
    return nullptr;
}

}  // namespace

// ---- snapshots ----------------------------------------------------------------------------

PhysicsUtils::RigidBodyData::RigidBodyData(Rigidbody* body) : rigidbody_(body) { Save(); }

void PhysicsUtils::RigidBodyData::Save() {
    Rigidbody* body = rigidbody_.Get();
    if (!body) return;
    isKinematic = body->isKinematic();
    useGravity = body->useGravity();
    velocity = body->velocity();
    angularVelocity = body->angularVelocity();
    drag = body->drag();
    angularDrag = body->angularDrag();
    position = body->position();
    rotation = body->rotation();
}

void PhysicsUtils::RigidBodyData::Load(bool restoreTransformData) {
    Rigidbody* body = rigidbody_.Get();
    if (!body) return;
    // The kinematic flag is written before the velocities: a body that FreezeRigidBody made
    // kinematic gets its saved mode back before it receives motion.
    body->SetIsKinematic(isKinematic);
    body->SetUseGravity(useGravity);
    body->SetVelocity(velocity);
    body->SetAngularVelocity(angularVelocity);
    body->SetDrag(drag);
    body->SetAngularDrag(angularDrag);
    if (!restoreTransformData) return;
    body->SetPosition(position);
    body->SetRotation(rotation);
}

// ---- the freeze and the registry ----------------------------------------------------------

bool PhysicsUtils::Frozen() { return Shared().frozen; }

void PhysicsUtils::SetFrozen(bool value) {
    Shared().frozen = value;
    Engine::Physics::SetAutoSimulation(!value);
}

void PhysicsUtils::RegisterRigidBody(Rigidbody* body) {
    // Registering a body twice keeps the first snapshot. To refresh it, call Save() on the entry
    // from GetSavedData, which is shared with the registry, or unregister the body first.
    if (!body || Find(body)) return;
    Shared().registry.push_back(std::make_shared<RigidBodyData>(body));
}

void PhysicsUtils::RegisterRigidBody(const std::vector<Rigidbody*>& bodies) {
    for (Rigidbody* body : bodies) RegisterRigidBody(body);
}

void PhysicsUtils::UnregisterRigidBody(Rigidbody* body) {
    if (!body) return;
    std::erase_if(Shared().registry, [body](const auto& entry) { return entry->rigidbody() == body; });
}

void PhysicsUtils::UnregisterRigidBody(const std::vector<Rigidbody*>& bodies) {
    for (Rigidbody* body : bodies) UnregisterRigidBody(body);
}

std::shared_ptr<PhysicsUtils::RigidBodyData> PhysicsUtils::GetSavedData(Rigidbody* body) {
    return body ? Find(body) : nullptr;
}

bool PhysicsUtils::RestoreRigidBody(Rigidbody* body, bool restoreTransformData) {
    if (!body) return false;
    auto data = Find(body);
    if (!data) {
        Engine::Debug::LogError("PhysicsUtils: body of '" + body->ObjectName() + "' was never registered; nothing restored");
        return false;
    }
    data->Load(restoreTransformData);
    return true;
}

void PhysicsUtils::RestoreRigidBody(const std::vector<Rigidbody*>& bodies, bool restoreTransformData) {
    // The result of each call is ignored, so an unregistered body is logged and the rest are still
    // restored.
    for (Rigidbody* body : bodies) RestoreRigidBody(body, restoreTransformData);
}

void PhysicsUtils::RestoreAllRigidbodies(bool restoreTransformData) {
    Find(nullptr);  // drops dead entries
    // The copy shares ownership of the entries, so the loop stays valid even if the registry
    // changes while bodies are being loaded.
    auto snapshot = Shared().registry;
    for (auto& entry : snapshot) entry->Load(restoreTransformData);
}

void PhysicsUtils::FreezeRigidBody(Rigidbody* body) {
    if (!body) return;
    // Nothing is saved here: the old velocities are lost unless the body was registered earlier,
    // in which case RestoreRigidBody undoes the freeze.
    body->SetVelocity(Vector3::Zero());
    body->SetAngularVelocity(Vector3::Zero());
    body->Sleep();
    body->SetIsKinematic(true);
}

// ---- trajectories -------------------------------------------------------------------------

Vector3 PhysicsUtils::JumpTo(const Vector3& from, const Vector3& to, float jumpAngle) {
    float g = Engine::Physics::gravity().Magnitude();
    float d = Vector3::Distance(Vector3(from.x, 0, from.z), Vector3(to.x, 0, to.z));
    float theta = jumpAngle * 3.14159265358979f / 180.0f;
    float denominator = from.y - to.y + d * std::tan(theta);
    float cosine = std::cos(theta);
    // This is the horizontal speed, from eliminating flight time in the fall equation. With g =
    // 10, d = 10, 45 degrees and equal heights, the denominator is 10 and v = sqrt(50), about
    // 7.07. A denominator of zero or less means the target lies on or above the launch line, and
    // NAN carries that to the check below.
    float v = denominator > 0 ? std::sqrt(0.5f * g * d * d / denominator) : NAN;
    // The cosine of 90 degrees in float is tiny rather than exactly zero, hence the tolerance.
    if (!std::isfinite(v) || std::fabs(cosine) < 1e-6f) {
        Engine::Debug::LogWarning("PhysicsUtils.JumpTo: no ballistic jump reaches the target at this angle");
        return Vector3::Zero();
    }
    // Dividing by the cosine turns horizontal speed into launch speed; the example gives (0, 7.07,
    // 7.07).
    Vector3 local(0, v / cosine * std::sin(theta), v / cosine * cosine);
    // The jump is built in the plane of Forward and then turned about Up. The angle itself does
    // not tell left from right, so comparing x supplies the sign.
    float alpha = Vector3::Angle(Vector3::Forward(), Vector3(to.x - from.x, 0, to.z - from.z));
    if (!(from.x < to.x)) alpha = -alpha;
    return Quaternion::AngleAxis(alpha, Vector3::Up()) * local;
}

std::vector<Vector3> PhysicsUtils::GetPrediction(float drag, Vector3 position, const Vector3& velocity, int steps) {
    std::vector<Vector3> points;
    if (steps <= 0) return points;
    points.reserve(static_cast<size_t>(steps));
    float dt = Engine::Time::fixedDeltaTime() / Engine::Physics::defaultSolverVelocityIterations;
    // Steps are displacements, not velocities, so gravity is scaled by dt twice. With dt = 0.02, a
    // speed of 5 moves 0.1 per step.
    Vector3 gravityStep = Engine::Physics::gravity() * dt * dt;
    Vector3 moveStep = velocity * dt;
    for (int i = 0; i < steps; ++i) {
        moveStep = (moveStep + gravityStep) * (1 - dt * drag);
        position = position + moveStep;
        // Stored after moving, so the first point is one step past the start position.
        points.push_back(position);
    }
    return points;
}

Vector3 VectorPid::Update(const Vector3& currentError, float timeFrame) {
    // Written as a negation so that NaN also lands here. The integral stays as it was, but the
    // error is remembered for the next derivative.
    if (!(timeFrame > 0)) {
        lastError = currentError;
        return currentError * pFactor + integral * iFactor;
    }
    integral = integral + currentError * timeFrame;
    // If the error goes from 2 to 1 over 0.5 seconds, the derivative is -2. lastError must be
    // overwritten only after this line.
    Vector3 derivative = (currentError - lastError) / timeFrame;
    lastError = currentError;
    return currentError * pFactor + integral * iFactor + derivative * dFactor;
}

}  // namespace GameCore::Utils
