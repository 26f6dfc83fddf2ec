/*
 * Range checks for numbers on their way into the physics. The rule functions return an empty text
 * for a good value and the broken rule otherwise, so the same text can serve a registry field
 * check or a log line. The accept functions ask a rule, and on a broken one pass the value as text
 * to Refuse, which logs it and yields false for the caller to act on. Nothing here changes the
 * component or clamps the value.
 */
#include "engine/physics/PhysicsChecks.h"

#include <cmath>

#include "engine/core/Assert.h"
#include "engine/core/Debug.h"
#include "engine/core/TypeRegistry.h"
#include "engine/scene/Component.h"

namespace Engine::PhysicsChecks {
namespace {

// Prints a float without trailing zeros. to_string gives six decimals, so 0.5 arrives as
// "0.500000" and leaves as "0.5". NaN and infinities are spelled out first, because their library
// spelling varies.
std::string Text(float value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    std::string s = std::to_string(value);
    while (s.size() > 1 && s.back() == '0') s.pop_back();
    // 100 is "100.000000": trimming stops at the dot, which keeps the zeros of the whole part, and
    // then the dot goes too.
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

std::string Text(const Vector3& v) { return "(" + Text(v.x) + ", " + Text(v.y) + ", " + Text(v.z) + ")"; }
std::string Text(const Quaternion& q) {
    return "(" + Text(q.x) + ", " + Text(q.y) + ", " + Text(q.z) + ", " + Text(q.w) + ")";
}

// Returns false in every case, so callers can write "rule holds || Refuse(...)" and log just on
// failure. A null component is allowed and is logged as "Component" with an empty object name.
bool Refuse(const Component* component, const char* what, const std::string& value, const std::string& rule) {
    const TypeInfo* type = component ? component->GetType() : nullptr;
    std::string typeName = type ? type->fullName : std::string("Component");
    // Keeps what follows the last dot: "Engine.Rigidbody" is logged as "Rigidbody".
    if (auto dot = typeName.rfind('.'); dot != std::string::npos) typeName = typeName.substr(dot + 1);
    std::string object = component ? component->ObjectName() : std::string();
    Debug::LogError(typeName + " of '" + object + "': refused " + what + " " + value + " (" + rule + ")");
    return false;
}

}  // namespace

bool Finite(float value) { return std::isfinite(value); }
bool Finite(const Vector3& v) { return Finite(v.x) && Finite(v.y) && Finite(v.z); }
bool Finite(const Quaternion& q) { return Finite(q.x) && Finite(q.y) && Finite(q.z) && Finite(q.w); }

std::string FiniteRule(float value) { return Finite(value) ? "" : "must be a finite number"; }
std::string FiniteRule(const Vector3& value) { return Finite(value) ? "" : "must be finite numbers"; }
std::string PositiveRule(float value) { return Finite(value) && value > 0 ? "" : "must be a finite number > 0"; }
std::string NonNegativeRule(float value) { return Finite(value) && value >= 0 ? "" : "must be a finite number >= 0"; }
// Infinity >= 0 holds, so it passes here, while -Infinity and NaN are refused.
std::string NonNegativeOrInfinityRule(float value) {
    return !std::isnan(value) && value >= 0 ? "" : "must be >= 0 (Infinity for never)";
}
std::string NonNegativeRule(const Vector3& value) {
    return Finite(value) && value.x >= 0 && value.y >= 0 && value.z >= 0 ? "" : "must be finite numbers >= 0";
}

// The value is turned into text after the rule has failed, so an accepted value costs no
// formatting.
bool AcceptFinite(const Component* component, const char* what, float value) {
    ENGINE_MAIN_THREAD();
    std::string rule = FiniteRule(value);
    return rule.empty() || Refuse(component, what, Text(value), rule);
}

bool AcceptFinite(const Component* component, const char* what, const Vector3& value) {
    ENGINE_MAIN_THREAD();
    std::string rule = FiniteRule(value);
    return rule.empty() || Refuse(component, what, Text(value), rule);
}

bool AcceptFinite(const Component* component, const char* what, const Quaternion& value) {
    ENGINE_MAIN_THREAD();
    return Finite(value) || Refuse(component, what, Text(value), "must be finite numbers");
}

bool AcceptPositive(const Component* component, const char* what, float value) {
    ENGINE_MAIN_THREAD();
    std::string rule = PositiveRule(value);
    return rule.empty() || Refuse(component, what, Text(value), rule);
}

bool AcceptNonNegative(const Component* component, const char* what, float value) {
    ENGINE_MAIN_THREAD();
    std::string rule = NonNegativeRule(value);
    return rule.empty() || Refuse(component, what, Text(value), rule);
}

bool AcceptNonNegativeOrInfinity(const Component* component, const char* what, float value) {
    ENGINE_MAIN_THREAD();
    std::string rule = NonNegativeOrInfinityRule(value);
    return rule.empty() || Refuse(component, what, Text(value), rule);
}

bool AcceptNonNegative(const Component* component, const char* what, const Vector3& value) {
    ENGINE_MAIN_THREAD();
    std::string rule = NonNegativeRule(value);
    return rule.empty() || Refuse(component, what, Text(value), rule);
}

}  // namespace Engine::PhysicsChecks
