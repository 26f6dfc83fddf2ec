/*
 * Helpers for poses, vectors, quaternions, layers and coloured log text, next to a few pieces that
 * keep state. The pose helpers pair up: Save or Lerp fills a TransformData, and Load writes one
 * back. The buffered log keeps one text and one counter for the whole program, so Add, Flush and
 * Clear act on the same message wherever they are called. The components decide what to do once,
 * at start, and the tracking one goes on in each update.
 */
#include "game_framework/toolbox/Utilities.h"

#include <cmath>

#include "engine/runtime/Application.h"
#include "engine/core/Debug.h"
#include "engine/math/Format.h"
#include "engine/math/Mathf.h"

namespace GameCore::Utils {

using Engine::Quaternion;
using Engine::Transform;
using Engine::Vector3;

void TransformUtils::ResetTransform(Transform* target, Space space) {
    if (!target) return;
    if (space == Space::World) {
        target->SetPositionAndRotation(Vector3::Zero(), Quaternion::Identity());
        return;
    }
    target->SetLocalPosition(Vector3::Zero());
    target->SetLocalRotation(Quaternion::Identity());
    target->SetLocalScale(Vector3::One());
}

void TransformUtils::CopyTransform(const Transform* from, Transform* to) {
    if (!from || !to) return;
    // Under `from`'s parent the three local values mean the same for both transforms, so `to`
    // takes `from`'s placement; going back with the world pose kept converts it into `to`'s own
    // parent space. The old parent must be remembered before the first SetParent.
    Transform* ownParent = to->parent();
    to->SetParent(from->parent(), true);
    to->SetLocalRotation(from->localRotation());
    to->SetLocalScale(from->localScale());
    to->SetLocalPosition(from->localPosition());
    to->SetParent(ownParent, true);
}

TransformUtils::TransformData TransformUtils::Lerp(const Transform* from, const Transform* to, float t) {
    TransformData data;
    data.rotation = Quaternion::Lerp(from->rotation(), to->rotation(), t);
    data.position = Vector3::Lerp(from->position(), to->position(), t);
    // `t` has no part in the scale. It is given in `to`'s parent space because Load writes it as a
    // local scale, so the result suits Load on `to` with Space::World.
    data.scale = to->parent() ? to->parent()->InverseTransformVector(from->lossyScale()) : from->lossyScale();
    return data;
}

TransformUtils::TransformData TransformUtils::Save(const Transform* target, Space space) {
    if (space == Space::Self) return {target->localRotation(), target->localPosition(), target->localScale()};
    return {target->rotation(), target->position(), target->lossyScale()};
}

void TransformUtils::Load(Transform* target, const TransformData& data, Space space) {
    if (space == Space::Self) {
        target->SetLocalPosition(data.position);
        target->SetLocalRotation(data.rotation);
    } else {
        target->SetPositionAndRotation(data.position, data.rotation);
    }
    target->SetLocalScale(data.scale);
}

Vector3 Vector3Utils::Round(const Vector3& vector, int digits) {
    return Vector3::Map(vector, [digits](float c) {
        return static_cast<float>(Engine::Mathf::RoundHalfEven(static_cast<double>(c), digits));
    });
}

bool Vector3Utils::Approximately(const Vector3& a, const Vector3& b) {
    return Engine::Mathf::Approximately(a.x, b.x) && Engine::Mathf::Approximately(a.y, b.y) &&
           Engine::Mathf::Approximately(a.z, b.z);
}

Vector3 Vector3Utils::NormalizeApproximately(Vector3 vector, float approx) {
    // The comparison is strict, so a component equal to `approx` survives. With `approx` 0.01,
    // (0.001, 0, 5) becomes (0, 0, 5) and then (0, 0, 1).
    vector = Vector3::Map(vector, [approx](float c) { return std::fabs(c) < approx ? 0.0f : c; });
    return vector.Normalized();
}

bool Vector3Utils::IsNaN(const Vector3& vector) {
    return std::isnan(vector.x) || std::isnan(vector.y) || std::isnan(vector.z);
}

Vector3 Vector3Utils::Scale(const Vector3& vector, const Vector3& /*scale*/) { return vector; }

bool EngineExtensionMethods::IsValid(const Quaternion& q) {
    // A NaN component makes the sum NaN, so one test covers all four. The zero test looks at the
    // components instead: (1, -1, 0, 0) adds up to 0 and still counts as valid.
    float sum = q.x + q.y + q.z + q.w;
    if (std::isnan(sum)) return false;
    return !(q.x == 0 && q.y == 0 && q.z == 0 && q.w == 0);
}

std::vector<int> EngineExtensionMethods::ParseToInt(const std::vector<std::string>& texts) {
    std::vector<int> numbers;
    numbers.reserve(texts.size());
    // A text that fails still takes its place as 0, so each number keeps the index of its text.
    for (const auto& text : texts) numbers.push_back(Engine::ParseInvariantInt(text).value_or(0));
    return numbers;
}

namespace {
bool Carries(const Engine::GameObject* object, const Engine::TypeInfo* type) {
    for (const auto& component : object->components()) {
        if (!component->IsAlive()) continue;
        const Engine::TypeInfo* own = Engine::TypeRegistry::TypeOf(*component);
        if (own && own->IsAssignableTo(type)) return true;
    }
    return false;
}
}  // namespace

void SceneObjectUtils::SetLayerRecursively(Engine::GameObject* object, int layer,
                                           const Engine::TypeInfo* skipComponentType) {
    if (!object) return;
    if (!skipComponentType || !Carries(object, skipComponentType)) object->SetLayer(layer);
    for (Transform* child : object->transform()->children())
        SetLayerRecursively(child->gameObject(), layer, skipComponentType);
}

namespace {
std::string Colored(std::string_view color, std::string_view message) {
    return Engine::Format("<color={0}>{1}</color>", color, message);
}
}  // namespace

std::string ColorLog::RedMessage(std::string_view message) { return Colored("red", message); }
std::string ColorLog::YellowMessage(std::string_view message) { return Colored("yellow", message); }
std::string ColorLog::GreenMessage(std::string_view message) { return Colored("green", message); }
std::string ColorLog::BlueMessage(std::string_view message) { return Colored("blue", message); }

std::string DebugMessage::msg;
int DebugMessage::counter = 0;

void DebugMessage::Add(std::string_view log) {
    msg += log;
    msg += '\n';
}

void DebugMessage::Clear() {
    msg.clear();
    Add("Msg id : " + std::to_string(counter));
}

void DebugMessage::Flush() {
    // The buffer keeps its text after logging; Clear starts the next message and stamps it with
    // the new counter, "Msg id : 1" after the first flush.
    Engine::Debug::Log(msg);
    ++counter;
}

void PlatformActivator::Start() {
    if (checkedActivation) return;
    checkedActivation = true;
    if (Engine::Application::platform() == Engine::RuntimePlatform::Android && !Android)
        Engine::Object::Destroy(gameObject());
}

void ParentChanger::Start() {
    if (!OnStartTransformParent) {
        SetEnabled(false);
        return;
    }
    if (!TrackParentPosition) {
        transform()->SetParent(OnStartTransformParent.Get(), true);
        return;
    }
    // Kept in the target's local space, so Update also follows the target's rotation and scale.
    // With an unrotated, unscaled target at (10, 0, 0) and this object at (12, 0, 0) the point is
    // (2, 0, 0); a target moved to (20, 0, 0) takes the object to (22, 0, 0).
    startLocalPos = OnStartTransformParent->InverseTransformPoint(transform()->position());
}

void ParentChanger::Update() {
    if (TrackParentPosition && OnStartTransformParent)
        transform()->SetPosition(OnStartTransformParent->TransformPoint(startLocalPos));
}

}  // namespace GameCore::Utils

namespace GameCore::GameCoreConfig {

DebugConfig* DebugConfig::Instance() {
    static Engine::Ref<DebugConfig> instance;
    // While the reference is empty, each call tries the load again.
    if (!instance) instance = Engine::Resources::Load<DebugConfig>(configPath);
    return instance.Get();
}

Engine::GameObject* DebugConfig::GetDebugPanel() const {
    if (!Engine::Application::isDebugBuild()) return nullptr;
    return Engine::Resources::Load<Engine::GameObject>(DebugPanelTemplate);
}

}  // namespace GameCore::GameCoreConfig
