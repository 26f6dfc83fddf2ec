#pragma once
// Physics helpers the vehicle pieces share: the freeze test, a body's state
// snapshot and a configurable joint's settings snapshot that rebuilds the
// joint after the physics engine broke and destroyed it. Main thread only.

#include <vector>

#include "engine/GameObject.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"

namespace Scenes::Flarnow::Scripts::Parts {

/// Whether the global physics freeze is set.
bool PhysicsFrozen();
/// The ground mask of "Configs/LayerConfig" (layer 12 alone when the asset is missing).
int GroundLayerMask();

/// A body's flags, velocities and drags, to load back at a restart.
struct BodyState {
    explicit BodyState(const Engine::Rigidbody& body);
    void Load(Engine::Rigidbody& body) const;
    bool isKinematic, useGravity;
    Engine::Vector3 velocity, angularVelocity;
    float drag, angularDrag;
};

/// Every setting of a configurable joint, and the object that carries it.
class JointSnapshot {
public:
    explicit JointSnapshot(Engine::ConfigurableJoint& joint);
    /// The live joint; when it no longer exists, a new one on the kept object
    /// with every recorded setting (null when the object is gone).
    Engine::ConfigurableJoint* Joint();
    /// Destroys the live joint, if any.
    void DisposeJoint();
    float BreakForce() const { return settings.breakForce; }

private:
    struct Settings {
#define FLARNOW_SNAPSHOT_FIELD(Type, name, Name) Type name{};
#include "gameplay/vehicle/JointSettings.inc"
#undef FLARNOW_SNAPSHOT_FIELD
    } settings;
    Engine::Ref<Engine::ConfigurableJoint> joint;
    Engine::Ref<Engine::GameObject> jointObject;
};

}  // namespace Scenes::Flarnow::Scripts::Parts
