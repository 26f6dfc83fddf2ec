/*
 * Moves the object in a straight line towards a stored destination, one step per Update, once
 * SetDestination has supplied it.
 */
#include "engine/physics/NavMeshAgent.h"

#include "engine/runtime/Time.h"
#include "engine/scene/Transform.h"

namespace Engine {

bool NavMeshAgent::SetDestination(const Vector3& target) {
    destination_ = target;
    hasPath_ = true;
    return true;
}

float NavMeshAgent::remainingDistance() const {
    return hasPath_ ? Vector3::Distance(transform()->position(), destination_) : 0.0f;
}

void NavMeshAgent::Update() {
    if (!hasPath_ || isStopped) return;
    Vector3 here = transform()->position();
    // Arrival keeps hasPath_ set, so an object pushed away later walks back.
    if (Vector3::Distance(here, destination_) <= stoppingDistance) return;
    transform()->SetPosition(Vector3::MoveTowards(here, destination_, speed * Time::deltaTime()));
}

}  // namespace Engine
