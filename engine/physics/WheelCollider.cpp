/*
 * Turns one downward ray per step into suspension, drive, brake and grip forces on the attached
 * body. Simulate clears the grounded flag, casts the ray and, on a hit, adds the forces and stores
 * the contact, which GetGroundHit and GetWorldPose read afterwards. The compression kept from the
 * previous step supplies the damper's speed, so the step length must be above zero.
 */
#include "engine/physics/WheelCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/GameObject.h"
#include "engine/physics/internal/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace Engine {

WheelCollider::WheelCollider() = default;

std::unique_ptr<btCollisionShape> WheelCollider::BuildShape(const Vector3&, bool) { return nullptr; }

// Leaves hit untouched when it returns false.
bool WheelCollider::GetGroundHit(WheelHit& hit) const {
    if (!grounded_) return false;
    hit = hit_;
    return true;
}

void WheelCollider::GetWorldPose(Vector3& position, Quaternion& rotation) const {
    Transform* t = transform();
    Vector3 down = -t->up();
    // On the ground this equals the ray distance minus the radius, so the centre sits one radius
    // from the contact; it turns negative once compression exceeds suspensionDistance_.
    float travel = grounded_ ? suspensionDistance_ - compression_ : suspensionDistance_;
    position = t->TransformPoint(center_) + down * travel;
    rotation = t->rotation() * Quaternion::AngleAxis(steerAngle_, Vector3::Up());
}

void WheelCollider::Simulate(float step, int wheelsOnBody) {
    Rigidbody* body = body_;
    grounded_ = false;
    if (!body || body->isKinematic() || !body->world_) return;
    sprungMass_ = body->mass() / std::max(1, wheelsOnBody);

    Transform* t = transform();
    Vector3 up = t->up();
    Vector3 origin = t->TransformPoint(center_);
    float reach = suspensionDistance_ + radius_;
    RaycastHit ground;
    if (!body->world_->Raycast(origin, -up, reach, Physics::AllLayers, false, &ground, body->body_.get())) {
        // The next landing then measures its compression speed from full extension.
        compression_ = 0;
        rpm_ *= std::max(0.0f, 1.0f - wheelDampingRate_ * step);
        return;
    }

    // Suspension: a spring towards its rest point plus a damper; it only pushes.
    float compression = std::clamp(reach - ground.distance, 0.0f, suspensionDistance_ + radius_);
    // With the default settings rest is 0.15; a hit at distance 0.6 gives compression 0.2 and a
    // spring force of 35000 * 0.05 = 1750 N.
    float rest = suspensionDistance_ * suspensionSpring_.targetPosition;
    float speed = (compression - compression_) / step;
    compression_ = compression;
    // The damper never more than stops the travel within one step (stiff dampers stay stable).
    float damping = suspensionSpring_.damper * speed;
    float stopping = sprungMass_ * std::fabs(speed) / step;
    damping = std::clamp(damping, -stopping, stopping);
    float normalForce = std::max(0.0f, suspensionSpring_.spring * (compression - rest) + damping);

    Vector3 forward = Quaternion::AngleAxis(steerAngle_, up) * t->forward();
    forward = Vector3::ProjectOnPlane(forward, ground.normal).Normalized();
    Vector3 sideways = Vector3::Cross(ground.normal, forward).Normalized();
    Vector3 pointVelocity = body->GetPointVelocity(ground.point);
    float longitudinal = Vector3::Dot(pointVelocity, forward);
    float lateral = Vector3::Dot(pointVelocity, sideways);

    // Drive and brake along the wheel, side grip across it, both within the friction limits.
    float drive = radius_ > 0 ? motorTorque_ / radius_ : 0;
    if (brakeTorque_ > 0 && radius_ > 0) {
        // Capped at the force that stops the wheel's share of the mass within one step, so braking
        // alone cannot reverse it: 250 kg at 2 m/s with a 0.02 s step gives 25000 N.
        float stopping = std::min(brakeTorque_ / radius_, std::fabs(longitudinal) * sprungMass_ / step);
        drive -= std::copysign(stopping, longitudinal);
    }
    float forwardLimit = forwardFriction_.extremumValue * forwardFriction_.stiffness * normalForce;
    float sideLimit = sidewaysFriction_.extremumValue * sidewaysFriction_.stiffness * normalForce;
    drive = std::clamp(drive, -forwardLimit, forwardLimit);
    // The force that would cancel the sideways speed in one step, up to the side limit.
    float grip = std::clamp(-lateral * sprungMass_ / step, -sideLimit, sideLimit);

    Vector3 applyAt = ground.point + up * forceAppPointDistance_;
    body->AddForceAtPosition(up * normalForce, applyAt);
    body->AddForceAtPosition(forward * drive + sideways * grip, ground.point);

    grounded_ = true;
    // Follows ground speed, not torque: 10 m/s on a 0.5 m radius gives about 191.
    rpm_ = radius_ > 0 ? longitudinal / (2 * 3.14159265f * radius_) * 60 : 0;
    float magnitude = pointVelocity.Magnitude();
    // The slips are signed shares of the contact point's speed, and 0 when it barely moves.
    hit_ = WheelHit{ground.point, ground.normal, forward, sideways, normalForce,
                    magnitude > 1e-3f ? longitudinal / magnitude : 0, magnitude > 1e-3f ? lateral / magnitude : 0,
                    ground.collider};
}

}  // namespace Engine
