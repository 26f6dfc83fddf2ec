#pragma once
// A navigation agent stand-in: it walks its object straight towards its
// destination at `speed` (units per second of scaled time) until it is within
// stoppingDistance. There is no navigation mesh headless: no obstacles are
// avoided and every destination is reachable. Main thread only.

#include "engine/scene/Component.h"
#include "engine/math/Math.h"

namespace Engine {

class NavMeshAgent : public Behaviour {
public:
    float speed = 3.5f;            ///< units per second, >= 0
    float stoppingDistance = 0;    ///< units
    bool isStopped = false;

    /// Starts walking to `target`; always true.
    bool SetDestination(const Vector3& target);
    const Vector3& destination() const { return destination_; }
    bool hasPath() const { return hasPath_; }
    /// Straight-line distance to the destination (0 without one).
    float remainingDistance() const;

    void Update() override;

private:
    Vector3 destination_;
    bool hasPath_ = false;
};

}  // namespace Engine
