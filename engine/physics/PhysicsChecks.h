#pragma once
// What the physics accepts. Every setter, force and pose that reaches a body goes
// through these: on the main thread only (ENGINE_MAIN_THREAD), and a value that is
// not finite (NaN, infinity) or out of its range is refused with an error line
// naming the object and the setting; the setting keeps its value. Designer data
// gets the same ranges as registered field checks, told with the file and JSON path.

#include <string>

#include "engine/math/Math.h"

namespace Engine {

class Component;

namespace PhysicsChecks {

bool Finite(float value);
bool Finite(const Vector3& value);
bool Finite(const Quaternion& value);

/// True when `value` is finite; else logs "<type> of '<object>': refused a non-finite <what> (...)".
bool AcceptFinite(const Component* component, const char* what, float value);
bool AcceptFinite(const Component* component, const char* what, const Vector3& value);
bool AcceptFinite(const Component* component, const char* what, const Quaternion& value);
/// Finite and > 0 / finite and >= 0 / not NaN and >= 0 (infinity allowed, as for break forces).
bool AcceptPositive(const Component* component, const char* what, float value);
bool AcceptNonNegative(const Component* component, const char* what, float value);
bool AcceptNonNegativeOrInfinity(const Component* component, const char* what, float value);
/// Every component finite and >= 0.
bool AcceptNonNegative(const Component* component, const char* what, const Vector3& value);

/// The same ranges for the type registry's field checks: an empty text when the value is fine.
std::string FiniteRule(float value);
std::string FiniteRule(const Vector3& value);
std::string PositiveRule(float value);
std::string NonNegativeRule(float value);
std::string NonNegativeOrInfinityRule(float value);
std::string NonNegativeRule(const Vector3& value);

}  // namespace PhysicsChecks
}  // namespace Engine
