#pragma once
// Internal to engine/physics: Bullet's sequential impulse solver with two
// changes to the rows of joints (JointConstraint, tagged kJointConstraintTag):
// - A row's softness (cfm) is folded into its effective mass, as Bullet does
//   for contacts: Bullet leaves a joint row's cfm outside the diagonal, where
//   the iteration only converges for cfm < 1, that is for springs stiffer than
//   the row's mass / step²; soft limits need far softer ones.
// - A joint's mass scales multiply the inverse mass and inertia of its two
//   bodies in that joint's rows only (see JointSolver.cpp).

#include <btBulletDynamicsCommon.h>

namespace Engine {

/// The user constraint type of constraints built by joints.
constexpr int kJointConstraintTag = 0x4a4e54;

class JointSolver : public btSequentialImpulseConstraintSolver {
protected:
    void convertJoints(btTypedConstraint** constraints, int numConstraints, const btContactSolverInfo& info) override;
};

}  // namespace Engine
