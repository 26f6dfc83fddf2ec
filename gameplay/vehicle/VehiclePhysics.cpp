#include "gameplay/vehicle/VehiclePhysics.h"

#include "engine/physics/Physics.h"

namespace Scenes::Flarnow::Scripts::Parts {

bool PhysicsFrozen() { return !Engine::Physics::autoSimulation(); }

int GroundLayerMask() { return 1 << 12; }

BodyState::BodyState(const Engine::Rigidbody& body)
    : isKinematic(body.isKinematic()), useGravity(body.useGravity()), velocity(body.velocity()),
      angularVelocity(body.angularVelocity()), drag(body.drag()), angularDrag(body.angularDrag()) {}

void BodyState::Load(Engine::Rigidbody& body) const {
    body.SetIsKinematic(isKinematic);
    body.SetUseGravity(useGravity);
    if (!isKinematic) {
        body.SetVelocity(velocity);
        body.SetAngularVelocity(angularVelocity);
    }
    body.SetDrag(drag);
    body.SetAngularDrag(angularDrag);
}

JointSnapshot::JointSnapshot(Engine::ConfigurableJoint& source) : joint(&source), jointObject(source.gameObject()) {
#define FLARNOW_SNAPSHOT_FIELD(Type, name, Name) settings.name = source.name();
#include "gameplay/vehicle/JointSettings.inc"
#undef FLARNOW_SNAPSHOT_FIELD
}

Engine::ConfigurableJoint* JointSnapshot::Joint() {
    if (joint) return joint.Get();
    if (!jointObject) return nullptr;
    auto* rebuilt = jointObject->AddComponent<Engine::ConfigurableJoint>();
#define FLARNOW_SNAPSHOT_FIELD(Type, name, Name) rebuilt->Set##Name(settings.name);
#include "gameplay/vehicle/JointSettings.inc"
#undef FLARNOW_SNAPSHOT_FIELD
    joint = rebuilt;
    return rebuilt;
}

void JointSnapshot::DisposeJoint() {
    if (joint) Engine::Object::DestroyImmediate(joint.Get());
    joint.Reset();
}

}  // namespace Scenes::Flarnow::Scripts::Parts
