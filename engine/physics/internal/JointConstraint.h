#pragma once
// Internal to engine/physics: the six-axis Bullet joint a configurable joint
// builds, with what btGeneric6DofSpring2Constraint lacks.
//
// Limits. Bullet's own limit rows push the body back from the limit from well
// inside it: the lower-limit row asks the approach speed to be at most
// erp * distance / step, so a body at 3 m/s already slows 0.3 m before a hard
// limit (erp 0.2, 0.02 s), reaches it at almost no speed, and its bounce (which
// only applies when the limit would be crossed within the step) never shows.
// Limited axes are therefore left free in Bullet and limited by the rows made
// here: a hard limit lets the body close the whole gap within a step (it does
// not slow before the limit), sends it back at `bounce` times the speed it hit
// with, and pushes it out at Bullet's erp when it went past; a soft limit
// (spring > 0) does nothing until the body passed it, then pushes it back as an
// implicit spring-damper (erp = h k / (h k + d), and an impulse softness of
// 1 / (h (h k + d)), which is Bullet's row cfm times the row's inverse
// effective mass: Bullet's joint cfm is relative to the row, not absolute; and
// JointSolver folds it into the row's diagonal, without which Bullet's
// iteration diverges for cfm >= 1). A soft limit does not bounce.
//
// Drive caps. Bullet's springs (the drives) are explicit: each step the spring
// row's impulse is set to (k error - d velocity) h through the row's impulse
// bounds (with k lowered to keep sqrt(k / m) h <= 1/4, and d to m / h, for
// stability). Clamping those bounds to maxForce * h caps the drive's force (or
// torque) exactly, equal and opposite on the two bodies, and leaves it as
// Bullet's spring when the cap is not reached. Axes driven by one drive are
// capped together (the force vector's length).
//
// Mass scales. Kept here for JointSolver, which applies them to this joint's rows.

#include <array>

#include <btBulletDynamicsCommon.h>

#include "engine/physics/internal/JointSolver.h"

namespace Engine {

class JointConstraint : public btGeneric6DofSpring2Constraint {
public:
    /// A limited axis kept by this class: positions in metres (axes 0..2) or
    /// Bullet's joint angles in radians (axes 3..5).
    struct Limit {
        btScalar low = 0, high = 0;
        btScalar bounceLow = 0, bounceHigh = 0;  ///< 0..1
        btScalar spring = 0;                    ///< N/m or N·m/rad; 0: a hard limit
        btScalar damper = 0;                    ///< N·s/m or N·m·s/rad, with a spring only
    };

    struct Cap {
        unsigned mask = 0;  ///< bit i: axis i
        btScalar maxForce = 0;
    };
    /// Everything this class adds to Bullet's joint, as values (a replay copies them).
    struct Extras {
        std::array<bool, 6> limited{};
        std::array<Limit, 6> limits{};
        std::array<Cap, 6> caps{};
        int capCount = 0;
        btScalar massScaleA = 1, massScaleB = 1;  ///< of the inverse masses and inertias, > 0
    };

    JointConstraint(btRigidBody& a, btRigidBody& b, const btTransform& frameA, const btTransform& frameB);

    /// Limits `axis` (0..5) here; the caller leaves it free in Bullet.
    void SetLimit(int axis, const Limit& limit);
    /// Caps the springs of the axes in `mask` (bit i: axis i) together: the
    /// length of their force (or torque) vector stays within `maxForce`.
    void CapDrives(unsigned mask, btScalar maxForce);
    void SetMassScales(btScalar a, btScalar b) {
        extras_.massScaleA = a;
        extras_.massScaleB = b;
    }
    const Extras& extras() const { return extras_; }
    void SetExtras(const Extras& extras) { extras_ = extras; }

    void getInfo1(btConstraintInfo1* info) override;
    void getInfo2(btConstraintInfo2* info) override;

private:
    void LimitRows(btConstraintInfo2* info, int row, int axis) const;
    void CapSpringRows(btConstraintInfo2* info) const;

    Extras extras_;
    int bulletRows_ = 0;  // rows Bullet's own getInfo1 asked for this step
};

}  // namespace Engine
