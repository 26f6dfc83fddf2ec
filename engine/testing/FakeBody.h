#pragma once
// A recording stand-in for a rigid body: gameplay formulas take an IBody, and
// tests give them a FakeBody to read the state they set and the forces they
// added, without a physics world. Forces are only recorded (nothing moves).

#include <string>
#include <vector>

#include "engine/physics/IBody.h"

namespace Engine {

class FakeBody : public IBody {
public:
    struct Call {
        std::string operation;  ///< "AddForce", "AddForceAtPosition", "AddTorque", "AddRelativeForce", "AddRelativeTorque"
        Vector3 vector;
        Vector3 position;       ///< AddForceAtPosition only
        ForceMode mode = ForceMode::Force;
    };

    // State, set freely by tests.
    float massValue = 1;
    Vector3 velocityValue, angularVelocityValue;
    float dragValue = 0, angularDragValue = 0.05f;
    bool kinematic = false, gravity = true;
    Vector3 positionValue, centerOfMassValue;
    Quaternion rotationValue;
    std::vector<Call> calls;

    float mass() const override { return massValue; }
    Vector3 velocity() const override { return velocityValue; }
    void SetVelocity(const Vector3& value) override { velocityValue = value; }
    Vector3 angularVelocity() const override { return angularVelocityValue; }
    void SetAngularVelocity(const Vector3& value) override { angularVelocityValue = value; }
    float drag() const override { return dragValue; }
    void SetDrag(float value) override { dragValue = value; }
    float angularDrag() const override { return angularDragValue; }
    void SetAngularDrag(float value) override { angularDragValue = value; }
    bool isKinematic() const override { return kinematic; }
    bool useGravity() const override { return gravity; }
    void SetUseGravity(bool value) override { gravity = value; }
    Vector3 position() const override { return positionValue; }
    Quaternion rotation() const override { return rotationValue; }
    Vector3 worldCenterOfMass() const override { return positionValue + rotationValue * centerOfMassValue; }
    Vector3 GetPointVelocity(const Vector3& worldPoint) const override {
        return velocityValue + Vector3::Cross(angularVelocityValue, worldPoint - worldCenterOfMass());
    }
    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force) override {
        calls.push_back({"AddForce", force, {}, mode});
    }
    void AddForceAtPosition(const Vector3& force, const Vector3& at, ForceMode mode = ForceMode::Force) override {
        calls.push_back({"AddForceAtPosition", force, at, mode});
    }
    void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force) override {
        calls.push_back({"AddTorque", torque, {}, mode});
    }
    void AddRelativeForce(const Vector3& force, ForceMode mode = ForceMode::Force) override {
        calls.push_back({"AddRelativeForce", force, {}, mode});
    }
    void AddRelativeTorque(const Vector3& torque, ForceMode mode = ForceMode::Force) override {
        calls.push_back({"AddRelativeTorque", torque, {}, mode});
    }

    /// Sum of the recorded force vectors of `operation` in `mode`.
    Vector3 Total(const std::string& operation, ForceMode mode = ForceMode::Force) const {
        Vector3 sum;
        for (const Call& c : calls)
            if (c.operation == operation && c.mode == mode) sum += c.vector;
        return sum;
    }
};

}  // namespace Engine
