#include "engine/physics/internal/JointSolver.h"

#include "engine/physics/internal/JointConstraint.h"

namespace Engine {
namespace {

// The solver whose rows SolveRow is solving.
JointSolver* g_solving = nullptr;

// The row's inverse effective mass on one body's side.
btScalar InverseMass(const btRigidBody& body, const btVector3& linear, const btVector3& angular) {
    return linear.length2() * body.getInvMass() + angular.dot(body.getInvInertiaTensorWorld() * angular);
}

}  // namespace

void JointSolver::convertJoints(btTypedConstraint** constraints, int numConstraints, const btContactSolverInfo& info) {
    btSequentialImpulseConstraintSolver::convertJoints(constraints, numConstraints, info);
    // Bullet picks its row solver when the solver mode changes (before this call).
    if (m_resolveSingleConstraintRowGeneric != &JointSolver::SolveRow) bulletRowSolver_ = m_resolveSingleConstraintRowGeneric;
    bool scaled = false;
    int first = 0;
    for (int i = 0; i < numConstraints; ++i) {
        const int rows = m_tmpConstraintSizesPool[i].m_numConstraintRows;
        btTypedConstraint* constraint = constraints[i];
        if (rows == 0 || constraint->getUserConstraintType() != kJointConstraintTag) {
            first += rows;
            continue;
        }
        const JointConstraint::Extras& extras = static_cast<JointConstraint*>(constraint)->extras();
        const btScalar scaleA = extras.massScaleA, scaleB = extras.massScaleB;
        const bool scales = scaleA != 1 || scaleB != 1;
        if (scales && !scaled) {
            rowScales_.assign(m_tmpSolverNonContactConstraintPool.size(), {btScalar(1), btScalar(1)});
            scaled = true;
        }
        const btRigidBody& a = constraint->getRigidBodyA();
        const btRigidBody& b = constraint->getRigidBodyB();
        for (int r = first; r < first + rows; ++r) {
            btSolverConstraint& row = m_tmpSolverNonContactConstraintPool[r];
            if (!(row.m_cfm > 0) && !scales) continue;
            if (!(row.m_jacDiagABInv > 0)) continue;  // a row Bullet found degenerate
            // Bullet's update for a joint row, Δλ = (b - J v) / D - cfm λ, settles where
            // b - J v = cfm D λ but converges only for cfm < 1. The same balance with the
            // softness g = cfm D inside the diagonal, Δλ = (b - J v - g λ) / (D + g),
            // converges for any cfm; D is the (scaled) inverse effective mass.
            const btScalar bulletD = 1 / row.m_jacDiagABInv;
            const btScalar softness = row.m_cfm * bulletD;
            btScalar d = bulletD;
            if (scales) {
                d = scaleA * InverseMass(a, row.m_contactNormal1, row.m_relpos1CrossNormal) +
                    scaleB * InverseMass(b, row.m_contactNormal2, row.m_relpos2CrossNormal);
                row.m_angularComponentA *= scaleA;
                row.m_angularComponentB *= scaleB;
                rowScales_[r] = {scaleA, scaleB};
            }
            if (!(d + softness > SIMD_EPSILON)) continue;
            const btScalar inverse = 1 / (d + softness);
            row.m_rhs *= bulletD * inverse;  // (b - J v) / D becomes (b - J v) / (D + g)
            row.m_jacDiagABInv = inverse;
            row.m_cfm = softness * inverse;
        }
        first += rows;
    }
    if (scaled) {
        g_solving = this;
        m_resolveSingleConstraintRowGeneric = &JointSolver::SolveRow;
    } else if (bulletRowSolver_) {
        m_resolveSingleConstraintRowGeneric = bulletRowSolver_;
    }
}

btScalar JointSolver::SolveRow(btSolverBody& a, btSolverBody& b, const btSolverConstraint& row) {
    JointSolver& solver = *g_solving;
    const btConstraintArray& pool = solver.m_tmpSolverNonContactConstraintPool;
    const bool joint = pool.size() > 0 && &row >= &pool[0] && &row < &pool[0] + pool.size();
    const std::pair<btScalar, btScalar> scales =
        joint ? solver.rowScales_[&row - &pool[0]] : std::pair<btScalar, btScalar>(1, 1);
    if (scales.first == 1 && scales.second == 1) return solver.bulletRowSolver_(a, b, row);

    // Bullet's scalar row update, with each body's inverse mass scaled.
    const btScalar applied = row.m_appliedImpulse;
    btScalar delta = row.m_rhs - applied * row.m_cfm;
    const btScalar dvA = row.m_contactNormal1.dot(a.internalGetDeltaLinearVelocity()) +
                         row.m_relpos1CrossNormal.dot(a.internalGetDeltaAngularVelocity());
    const btScalar dvB = row.m_contactNormal2.dot(b.internalGetDeltaLinearVelocity()) +
                         row.m_relpos2CrossNormal.dot(b.internalGetDeltaAngularVelocity());
    delta -= (dvA + dvB) * row.m_jacDiagABInv;
    const btScalar sum = applied + delta;
    if (sum < row.m_lowerLimit) {
        delta = row.m_lowerLimit - applied;
        row.m_appliedImpulse = row.m_lowerLimit;
    } else if (sum > row.m_upperLimit) {
        delta = row.m_upperLimit - applied;
        row.m_appliedImpulse = row.m_upperLimit;
    } else {
        row.m_appliedImpulse = sum;
    }
    a.internalApplyImpulse(row.m_contactNormal1 * a.internalGetInvMass() * scales.first, row.m_angularComponentA, delta);
    b.internalApplyImpulse(row.m_contactNormal2 * b.internalGetInvMass() * scales.second, row.m_angularComponentB, delta);
    return delta;
}

}  // namespace Engine
