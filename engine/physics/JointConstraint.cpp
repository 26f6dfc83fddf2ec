#include "engine/physics/internal/JointConstraint.h"

#include <algorithm>
#include <cmath>

namespace Engine {

JointConstraint::JointConstraint(btRigidBody& a, btRigidBody& b, const btTransform& frameA, const btTransform& frameB)
    : btGeneric6DofSpring2Constraint(a, b, frameA, frameB, RO_XYZ) {
    setUserConstraintType(kJointConstraintTag);
}

void JointConstraint::SetLimit(int axis, const Limit& limit) {
    extras_.limited[axis] = true;
    Limit& kept = extras_.limits[axis];
    kept = limit;
    kept.bounceLow = std::clamp<btScalar>(limit.bounceLow, 0, 1);
    kept.bounceHigh = std::clamp<btScalar>(limit.bounceHigh, 0, 1);
}

void JointConstraint::CapDrives(unsigned mask, btScalar maxForce) {
    if (extras_.capCount < static_cast<int>(extras_.caps.size())) extras_.caps[extras_.capCount++] = {mask, maxForce};
}

void JointConstraint::getInfo1(btConstraintInfo1* info) {
    btGeneric6DofSpring2Constraint::getInfo1(info);
    bulletRows_ = info->m_numConstraintRows;
    for (bool limited : extras_.limited)
        if (limited) info->m_numConstraintRows += 2;  // the low and the high side
}

void JointConstraint::getInfo2(btConstraintInfo2* info) {
    btGeneric6DofSpring2Constraint::getInfo2(info);
    if (extras_.capCount > 0) CapSpringRows(info);
    int row = bulletRows_;
    for (int axis = 0; axis < 6; ++axis)
        if (extras_.limited[axis]) {
            LimitRows(info, row, axis);
            row += 2;
        }
}

void JointConstraint::LimitRows(btConstraintInfo2* info, int row, int axis) const {
    const Limit& limit = extras_.limits[axis];
    const btTransform& transA = m_rbA.getCenterOfMassTransform();
    const btTransform& transB = m_rbB.getCenterOfMassTransform();

    // The axis' position q and the row's Jacobian: dq/dt = linA·vA + angA·wA + linB·vB + angB·wB.
    btVector3 linA(0, 0, 0), angA, linB(0, 0, 0), angB;
    btScalar q;
    if (axis < 3) {
        const btVector3 ax = m_calculatedTransformA.getBasis().getColumn(axis);
        const btVector3 rA = m_calculatedTransformA.getOrigin() - transA.getOrigin();
        const btVector3 rB = m_calculatedTransformB.getOrigin() - transB.getOrigin();
        linA = -ax;
        angA = -rA.cross(ax);
        linB = ax;
        angB = rB.cross(ax);
        q = m_calculatedLinearDiff[axis];
    } else {
        const btVector3 ax = m_calculatedAxis[axis - 3];
        angA = ax;
        angB = -ax;
        q = btAdjustAngleToLimits(m_calculatedAxisAngleDiff[axis - 3], limit.low, limit.high);
    }
    const btScalar rate = linA.dot(m_rbA.getLinearVelocity()) + angA.dot(m_rbA.getAngularVelocity()) +
                          linB.dot(m_rbB.getLinearVelocity()) + angB.dot(m_rbB.getAngularVelocity());
    // The row's inverse effective mass, as the solver will compute it.
    const btScalar inverseMass = linA.length2() * m_rbA.getInvMass() + angA.dot(m_rbA.getInvInertiaTensorWorld() * angA) +
                                 linB.length2() * m_rbB.getInvMass() + angB.dot(m_rbB.getInvInertiaTensorWorld() * angB);
    const btScalar h = btScalar(1) / info->fps;

    // Each side: separation s >= 0 inside the limit; the row pushes s up only.
    auto side = [&](int r, btScalar sign, btScalar s, btScalar bounce) {
        const int k = r * info->rowskip;
        for (int c = 0; c < 3; ++c) {
            info->m_J1linearAxis[k + c] = sign * linA[c];
            info->m_J1angularAxis[k + c] = sign * angA[c];
            info->m_J2linearAxis[k + c] = sign * linB[c];
            info->m_J2angularAxis[k + c] = sign * angB[c];
        }
        const btScalar closing = -sign * rate;  // speed towards the limit
        info->m_lowerLimit[k] = 0;
        info->m_upperLimit[k] = SIMD_INFINITY;
        info->cfm[k] = 0;
        if (limit.spring > 0) {
            if (s >= 0) {  // not reached: the spring does nothing
                info->m_upperLimit[k] = 0;
                info->m_constraintError[k] = 0;
                return;
            }
            const btScalar hk = h * limit.spring;
            const btScalar erp = hk / (hk + limit.damper);
            info->m_constraintError[k] = -erp * s * info->fps;
            if (inverseMass > SIMD_EPSILON) info->cfm[k] = btScalar(1) / (h * (hk + limit.damper)) / inverseMass;
            return;
        }
        // Hard: close at most the whole gap within this step; past the limit, push out at erp.
        btScalar error = s >= 0 ? -s * info->fps : -info->erp * s * info->fps;
        if (bounce > 0 && closing > 0 && s - closing * h < 0) error = std::max(error, bounce * closing);
        info->m_constraintError[k] = error;
    };
    side(row, 1, q - limit.low, limit.bounceLow);
    side(row + 1, -1, limit.high - q, limit.bounceHigh);
}

void JointConstraint::CapSpringRows(btConstraintInfo2* info) const {
    // Where Bullet put each axis' spring row: angular axes first in the
    // rotation order, then the linear ones; per axis the limit rows, a motor
    // row, then the spring row.
    int springRow[6] = {-1, -1, -1, -1, -1, -1};
    int row = 0;
    auto walk = [&](int axis, int currentLimit, bool motor, bool spring) {
        if (!currentLimit && !motor && !spring) return;
        row += currentLimit == 4 ? 2 : (currentLimit != 0 ? 1 : 0);
        if (motor) ++row;
        if (spring) springRow[axis] = row++;
    };
    static constexpr int kOrder[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    for (int i : kOrder[m_rotateOrder]) {
        const btRotationalLimitMotor2& m = m_angularLimits[i];
        walk(3 + i, m.m_currentLimit, m.m_enableMotor, m.m_enableSpring);
    }
    for (int i = 0; i < 3; ++i)
        walk(i, m_linearLimits.m_currentLimit[i], m_linearLimits.m_enableMotor[i], m_linearLimits.m_enableSpring[i]);

    for (int c = 0; c < extras_.capCount; ++c) {
        const Cap& cap = extras_.caps[c];
        // The impulse each spring row will apply: the bound on the side its target points to.
        btScalar length2 = 0;
        for (int axis = 0; axis < 6; ++axis) {
            if (!((cap.mask >> axis) & 1u) || springRow[axis] < 0) continue;
            const int k = springRow[axis] * info->rowskip;
            const btScalar p = info->m_constraintError[k] > 0 ? info->m_upperLimit[k] : info->m_lowerLimit[k];
            length2 += p * p;
        }
        const btScalar most = cap.maxForce / info->fps;  // as an impulse
        if (!(length2 > most * most)) continue;
        const btScalar scale = most / std::sqrt(length2);
        for (int axis = 0; axis < 6; ++axis) {
            if (!((cap.mask >> axis) & 1u) || springRow[axis] < 0) continue;
            const int k = springRow[axis] * info->rowskip;
            info->m_lowerLimit[k] *= scale;
            info->m_upperLimit[k] *= scale;
        }
    }
}

}  // namespace Engine
