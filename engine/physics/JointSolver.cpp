#include "engine/physics/internal/JointSolver.h"

namespace Engine {

void JointSolver::convertJoints(btTypedConstraint** constraints, int numConstraints, const btContactSolverInfo& info) {
    btSequentialImpulseConstraintSolver::convertJoints(constraints, numConstraints, info);
    int first = 0;
    for (int i = 0; i < numConstraints; ++i) {
        const int rows = m_tmpConstraintSizesPool[i].m_numConstraintRows;
        if (rows > 0 && constraints[i]->getUserConstraintType() == kJointConstraintTag) {
            for (int r = first; r < first + rows; ++r) {
                btSolverConstraint& row = m_tmpSolverNonContactConstraintPool[r];
                // Bullet's update for a joint row, Δλ = (b - J v) / D - cfm λ, settles where
                // b - J v = cfm D λ but converges only for cfm < 1. The same balance with
                // the softness inside the diagonal, Δλ = (b - J v - cfm D λ) / ((1 + cfm) D),
                // converges for any cfm.
                if (!(row.m_cfm > 0)) continue;
                const btScalar fold = 1 + row.m_cfm;
                row.m_jacDiagABInv /= fold;
                row.m_rhs /= fold;
                row.m_cfm /= fold;
            }
        }
        first += rows;
    }
}

}  // namespace Engine
