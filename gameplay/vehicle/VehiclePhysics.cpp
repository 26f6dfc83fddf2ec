#include "gameplay/vehicle/VehiclePhysics.h"

#include "game_framework/physics/LayerConfig.h"
#include "game_framework/physics/PhysicsUtils.h"

namespace Scenes::Flarnow::Scripts::Parts {

bool PhysicsFrozen() { return GameCore::Utils::PhysicsUtils::Frozen(); }

int GroundLayerMask() {
    const GameCore::LayerConfig* config = GameCore::LayerConfig::Instance();
    return config ? config->GroundLayer().value : 1 << 12;
}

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
