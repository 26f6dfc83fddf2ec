#pragma once
// Shared physics helpers of the game: the global freeze, the registry of
// rigid-body snapshots taken at assembly time, the ballistic launch and
// trajectory helpers, and a three-axis PID controller. Main thread only.
//
// The registry is process-wide but holds weak handles: a body destroyed
// without being unregistered is skipped (and dropped) rather than touched. The
// freeze flag and the registry return to their initial state when the engine
// runtime resets.

#include <memory>
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "engine/physics/Rigidbody.h"

namespace GameCore::Utils {

class PhysicsUtils {
public:
    /// One body's state, read and written in field order.
    class RigidBodyData {
    public:
        /// Keeps the body and saves its state at once.
        explicit RigidBodyData(Engine::Rigidbody* body);
        /// Reads kinematic, gravity, velocity, angular velocity, drag, angular drag, position, rotation.
        void Save();
        /// Writes them back in that order; position and rotation only when restoreTransformData.
        void Load(bool restoreTransformData);

        Engine::Rigidbody* rigidbody() const { return rigidbody_.Get(); }
        bool IsKinematic() const { return isKinematic; }
        bool UseGravity() const { return useGravity; }
        Engine::Vector3 Velocity() const { return velocity; }
        Engine::Vector3 AngularVelocity() const { return angularVelocity; }
        float Drag() const { return drag; }
        float AngularDrag() const { return angularDrag; }

        bool isKinematic = false;
        bool useGravity = true;
        Engine::Vector3 velocity;
        Engine::Vector3 angularVelocity;
        float drag = 0;
        float angularDrag = 0;
        Engine::Vector3 position;
        Engine::Quaternion rotation;

    private:
        Engine::Ref<Engine::Rigidbody> rigidbody_;
    };

    /// The freeze: while set, the engine does not step physics at all.
    static bool Frozen();
    static void SetFrozen(bool value);

    /// Snapshots the body now; null bodies and bodies already registered are ignored.
    static void RegisterRigidBody(Engine::Rigidbody* body);
    static void RegisterRigidBody(const std::vector<Engine::Rigidbody*>& bodies);
    static void UnregisterRigidBody(Engine::Rigidbody* body);
    static void UnregisterRigidBody(const std::vector<Engine::Rigidbody*>& bodies);
    /// The snapshot of a registered body, or null.
    static std::shared_ptr<RigidBodyData> GetSavedData(Engine::Rigidbody* body);
    /// Loads the body's snapshot. A null body is skipped; an unregistered body
    /// is a caller error: logged, nothing changes, false.
    static bool RestoreRigidBody(Engine::Rigidbody* body, bool restoreTransformData);
    static void RestoreRigidBody(const std::vector<Engine::Rigidbody*>& bodies, bool restoreTransformData);
    /// Loads every snapshot, in registration order.
    static void RestoreAllRigidbodies(bool restoreTransformData);
    /// Zero velocities, sleep, then kinematic.
    static void FreezeRigidBody(Engine::Rigidbody* body);

    /// Launch velocity of a ballistic jump from `from` to `to` leaving at
    /// jumpAngle degrees above the horizontal. Zero (with a warning) when no
    /// such jump exists (the target too high for the angle, or a vertical angle).
    static Engine::Vector3 JumpTo(const Engine::Vector3& from, const Engine::Vector3& to, float jumpAngle);
    /// `steps` predicted positions of a point under gravity and drag.
    static std::vector<Engine::Vector3> GetPrediction(float drag, Engine::Vector3 position, const Engine::Vector3& velocity,
                                                      int steps);
};

/// A PID controller on three axes.
class VectorPid {
public:
    VectorPid(float pFactor, float iFactor, float dFactor) : pFactor(pFactor), iFactor(iFactor), dFactor(dFactor) {}
    /// One step; with timeFrame ≤ 0 only the proportional and integral terms act.
    Engine::Vector3 Update(const Engine::Vector3& currentError, float timeFrame);

    float pFactor, iFactor, dFactor;

private:
    Engine::Vector3 integral;
    Engine::Vector3 lastError;
};

}  // namespace GameCore::Utils
