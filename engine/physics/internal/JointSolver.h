#pragma once
// Internal to engine/physics: Bullet's sequential impulse solver with two
// changes to the rows of joints (JointConstraint, tagged kJointConstraintTag):
// - A row's softness (cfm) is folded into its effective mass, as Bullet does
//   for contacts: Bullet leaves a joint row's cfm outside the diagonal, where
//   the iteration only converges for cfm < 1, that is for springs stiffer than
//   the row's mass / step²; soft limits need far softer ones.
// - A joint's mass scales multiply the inverse mass and inertia of its two
//   bodies in that joint's rows only: the rows' effective masses, right-hand
//   sides and angular responses are recomputed after Bullet's conversion, and
//   those rows are solved by a row solver that applies their impulses with the
//   scaled inverse masses (the other rows go to Bullet's own row solver).
// Main thread only (one solve at a time).

#include <utility>
#include <vector>

#include <btBulletDynamicsCommon.h>

namespace Engine {

/// The user constraint type of constraints built by joints.
constexpr int kJointConstraintTag = 0x4a4e54;

class JointSolver : public btSequentialImpulseConstraintSolver {
protected:
    void convertJoints(btTypedConstraint** constraints, int numConstraints, const btContactSolverInfo& info) override;

private:
    static btScalar SolveRow(btSolverBody& a, btSolverBody& b, const btSolverConstraint& row);

    btSingleConstraintRowSolver bulletRowSolver_ = nullptr;
    std::vector<std::pair<btScalar, btScalar>> rowScales_;  // per joint row: the scales of bodies A and B
};

}  // namespace Engine
