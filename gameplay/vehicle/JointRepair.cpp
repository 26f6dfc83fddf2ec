/*
 * Records each piece's drag, collider material and joint, strips the first two when the joint
 * breaks, and puts everything back after a delay. A rescue in CarRescue takes the same way back,
 * through ResetTransformAndJoint, for broken and whole pieces alike, before it moves the vehicle
 * to the path. Init and level start must come before a break or a rescue, because the restore
 * writes back what they recorded. The waits are coroutines, so other game code runs between a
 * break and its repair.
 */
#include "gameplay/vehicle/JointRepair.h"

#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "game_framework/GameController.h"
#include "gameplay/vehicle/Assembly.h"
#include "gameplay/vehicle/Part.h"

namespace Scenes::Flarnow::Scripts::Parts {

using GameCore::GameController;
using GameCore::GameState;

// ---- JointBreakPartSetup ----

void JointBreakPartSetup::OnInit() {
    myRigidbody = GetComponentInChildren<Engine::Rigidbody>(true);
    if (myRigidbody) {
        orgDrag = myRigidbody->drag();
        orgAngDrag = myRigidbody->angularDrag();
    }
    meshCollider = GetComponentInChildren<Engine::MeshCollider>(true);
    if (meshCollider) orgPhysicsMat = meshCollider->sharedMaterial();
}

void JointBreakPartSetup::OnLevelStart() {
    // Cleared before the early return, so a piece without a joint at this launch keeps no values
    // or copy from the launch before.
    orgJointValues = {};
    ownCopy.reset();
    joint = GetComponentInChildren<Engine::ConfigurableJoint>(true);
    if (!joint) return;
    orgJointValues.breakForce = joint->breakForce();
    orgJointValues.X = joint->xMotion();
    orgJointValues.Y = joint->yMotion();
    orgJointValues.Z = joint->zMotion();
    orgJointValues.AX = joint->angularXMotion();
    orgJointValues.AY = joint->angularYMotion();
    orgJointValues.AZ = joint->angularZMotion();
    orgJointValues.connectedBody = joint->connectedBody();
    Part* piece = GetComponentInParent<Part>(true);
    // An own copy is made only when the parent piece holds none. ResetTransformAndJoint chooses in
    // the same order, the piece's copy first, so the two must stay in step.
    if (!piece || !piece->JointCopy())
        ownCopy = std::make_unique<GameCore::Utils::Copies::ConfigurableJointCopy>(joint.Get());
}

void JointBreakPartSetup::OnJointBreak(float) {
    if (myRigidbody) {
        myRigidbody->SetDrag(0);
        myRigidbody->SetAngularDrag(0);
    }
    if (meshCollider) meshCollider->SetSharedMaterial(nullptr);
    repairRoutine = StartCoroutine(Repair());
}

// `repairTime` serves twice, as the delay and as the unbreakable spell after it. With the default
// of 1, a joint broken at 0 s is rebuilt at about 1 s and can break again from about 2 s.
Engine::Routine JointBreakPartSetup::Repair() {
    co_await Engine::Wait::Seconds(repairTime);
    ResetTransformAndJoint(repairTime);
}

// The coroutine holds its own reference to the joint, so the test after the wait notices a joint
// destroyed in the meantime and leaves it alone.
Engine::Routine JointBreakPartSetup::RestoreBreakForce(Engine::Ref<Engine::ConfigurableJoint> repaired, float delay) {
    co_await Engine::Wait::Seconds(delay);
    if (repaired) repaired->SetBreakForce(orgJointValues.breakForce);
}

void JointBreakPartSetup::ResetTransformAndJoint(float invicibilityTimer) {
    Part* piece = GetComponentInParent<Part>(true);
    // The anchor is looked up once and then kept. Without one the piece stays where it is, but its
    // joint, drag and material are still restored.
    if (!partInBaseReference && piece) partInBaseReference = piece->BasePlacement();
    // The pose comes before the joint, so the rebuilt joint connects the piece at its anchor and
    // not where it had drifted to.
    if (partInBaseReference) {
        Engine::Transform* anchor = partInBaseReference->transform();
        transform()->SetPositionAndRotation(anchor->position(), anchor->rotation());
    }

    // The joint's copy rebuilds it with every setting it had (and hands back
    // the live one when it did not break, so a rescue adds none); the parent
    // piece's body is the one to hang on, whatever the joint held at launch.
    GameCore::Utils::Copies::ConfigurableJointCopy* copy =
        piece && piece->JointCopy() ? piece->JointCopy() : ownCopy.get();
    if (Engine::ConfigurableJoint* repaired = copy ? copy->Joint() : nullptr) {
        repaired->SetConnectedBody(piece ? piece->ParentRigidBody() : orgJointValues.connectedBody.Get());
        // Unbreakable until RestoreBreakForce runs; with a finite force, the strain of the sudden
        // move could break the joint again at once.
        repaired->SetBreakForce(Engine::Mathf::Infinity);
        joint = repaired;
        repairRoutine = StartCoroutine(RestoreBreakForce(repaired, invicibilityTimer));
    }

    if (myRigidbody) {
        myRigidbody->SetDrag(orgDrag);
        myRigidbody->SetAngularDrag(orgAngDrag);
    }
    if (meshCollider) meshCollider->SetSharedMaterial(orgPhysicsMat.Get());
    if (auto* wheel = GetComponentInChildren<Engine::WheelCollider>(true)) wheel->SetEnabled(true);
}

// ---- CarRescue ----

void CarRescue::OnInit() { rb = GetComponent<Engine::Rigidbody>(); }

void CarRescue::OnEnable() {
    // The flag keeps Add and Remove paired, so a repeated enable does not register the handler
    // twice.
    if (listening) return;
    GameController::OnGameStateChangedEvent.Add(this, &CarRescue::StateChanged);
    listening = true;
}

void CarRescue::OnDisable() {
    if (!listening) return;
    GameController::OnGameStateChangedEvent.Remove(this, &CarRescue::StateChanged);
    listening = false;
}

void CarRescue::StateChanged(GameState state, const GameCore::StateArgs&) {
    // The list is rebuilt at each countdown. Before the first one it is empty, and a rescue moves
    // the vehicle without resetting pieces.
    if (state != GameState::GAMEPLAY_COUNTDOWN) return;
    jointsObjects.clear();
    if (auto* site = GetComponentInParent<Base>(true))
        for (auto* setup : site->GetComponentsInChildren<JointBreakPartSetup>(true)) jointsObjects.emplace_back(setup);
}

void CarRescue::Update() {
    if (Engine::Input::GetKeyDown(Engine::KeyCode::Slash)) Rescue();
}

void CarRescue::Rescue() { StartCoroutine(RescueRoutine()); }

Engine::Routine CarRescue::RescueRoutine() {
    Base* site = Base::Instance();
    SplinePath* path = site ? site->mainPath.Get() : nullptr;
    if (!path) co_return;
    const Engine::Vector3 up{0, 2, 0};
    // The target is fixed before the pieces are reset, so it depends on where the vehicle stood
    // when the rescue began.
    float t = path->GetClosestTime(transform()->position());
    Engine::Vector3 target = path->GetPoint(t) + up;
    for (auto& setup : jointsObjects)
        if (setup) setup->ResetTransformAndJoint(jointsInvincibilityAfterReset);
    // Kinematic during the move and the half second after it, so forces and joints do not push the
    // body while the pieces settle.
    if (rb) rb->SetIsKinematic(true);
    transform()->SetPosition(target);
    // Both points carry the same 2 m lift, so it does not tilt the view: path heights 5 and 5 give
    // 7 and 7, a level heading.
    transform()->LookAt(path->GetPoint(t + 0.01f) + up);
    co_await Engine::Wait::Seconds(0.5);
    if (rb) rb->SetIsKinematic(false);
}

// ---- RescuePlayerCar ----

void RescuePlayerCar::OnInit() {
    allRB.clear();
    // Starting at the parent takes in the bodies of sibling objects too; an object without a
    // parent searches from itself.
    Engine::Transform* holder = transform()->parent() ? transform()->parent() : transform();
    for (auto* body : holder->gameObject()->GetComponentsInChildren<Engine::Rigidbody>(true)) allRB.emplace_back(body);
    Base* site = Base::Instance();
    mainPath = site ? site->mainPath.Get() : nullptr;
}

void RescuePlayerCar::Update() {
    if (Engine::Input::GetKeyDown(Engine::KeyCode::Slash)) Rescue();
}

void RescuePlayerCar::Rescue() {
    if (!mainPath || rescuing) return;
    StartCoroutine(RescueRoutine());
}

Engine::Routine RescuePlayerCar::RescueRoutine() {
    rescuing = true;
    SetRescuePosition(FindRescuePosition());
    // The argument is not read. The call clears the velocities, so the bodies do not carry their
    // old speed on from the new place.
    SetKinematicToAllRB(false);
    co_await Engine::Wait::Seconds(0.5);
    rescuing = false;
}

Engine::Vector3 RescuePlayerCar::FindRescuePosition() const {
    const Engine::Vector3 own = transform()->position();
    if (!mainPath) return own;
    Engine::Vector3 point = mainPath->GetPoint(mainPath->GetClosestTime(own));
    // Only x and z come from the path: an object at height 3 near a path point at height 10 is put
    // at 4.
    point.y = own.y + 1;
    return point;
}

void RescuePlayerCar::SetRescuePosition(const Engine::Vector3& position) { transform()->SetPosition(position); }

void RescuePlayerCar::SetKinematicToAllRB(bool) {
    for (auto& body : allRB) {
        if (!body) continue;
        body->SetVelocity(Engine::Vector3{});
        body->SetAngularVelocity(Engine::Vector3{});
    }
}

}  // namespace Scenes::Flarnow::Scripts::Parts

namespace Zandrel::Scripts::Parts::Utils {

void DisableOnJointBreak::OnLevelReset() {
    for (auto& object : objToDisable)
        if (object) object->SetActive(true);
}

}  // namespace Zandrel::Scripts::Parts::Utils
