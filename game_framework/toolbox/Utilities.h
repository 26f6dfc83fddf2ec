#pragma once
// Small helpers of the framework: transform, vector and layer utilities,
// coloured and buffered logs, and a few designer components.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/runtime/MonoBehaviour.h"
#include "engine/data/Resources.h"

namespace GameCore::Utils {

using Space = Engine::Transform::Space;

struct TransformUtils {
    struct TransformData {
        Engine::Quaternion rotation;
        Engine::Vector3 position;
        Engine::Vector3 scale = Engine::Vector3::One();
    };

    /// World: position origin, rotation identity, scale untouched. Self: local
    /// position origin, local rotation identity, local scale one.
    static void ResetTransform(Engine::Transform* target, Space space);
    /// Gives `to` the local pose `from` has under its parent, expressed under
    /// `to`'s own parent (world placement kept).
    static void CopyTransform(const Engine::Transform* from, Engine::Transform* to);
    /// World rotation and position interpolated from `from` to `to`; the scale
    /// is `from`'s world scale, expressed in `to`'s parent space when it has one.
    static TransformData Lerp(const Engine::Transform* from, const Engine::Transform* to, float t);
    /// Self: the local pose; World: world position, rotation and scale.
    static TransformData Save(const Engine::Transform* target, Space space);
    /// Position and rotation in `space`, then the local scale from `data`.
    static void Load(Engine::Transform* target, const TransformData& data, Space space);
};

struct Vector3Utils {
    /// Each component rounded to `digits` decimals, ties to even.
    static Engine::Vector3 Round(const Engine::Vector3& vector, int digits);
    /// Every component pair approximately equal.
    static bool Approximately(const Engine::Vector3& a, const Engine::Vector3& b);
    /// Components below `approx` in magnitude become 0, then the vector is normalised.
    static Engine::Vector3 NormalizeApproximately(Engine::Vector3 vector, float approx);
    static bool IsNaN(const Engine::Vector3& vector);
    /// Returns `vector` unchanged: the scale is not applied (kept as designers know it).
    static Engine::Vector3 Scale(const Engine::Vector3& vector, const Engine::Vector3& scale);
};

struct EngineExtensionMethods {
    /// False when the component sum is not a number or all four are 0.
    static bool IsValid(const Engine::Quaternion& rotation);
    /// Each text as a decimal int, 0 where it does not parse.
    static std::vector<int> ParseToInt(const std::vector<std::string>& texts);
};

struct SceneObjectUtils {
    /// Sets the layer of `object` and of every descendant, skipping (only) the
    /// objects that carry a component of `skipComponentType` when one is given.
    static void SetLayerRecursively(Engine::GameObject* object, int layer,
                                    const Engine::TypeInfo* skipComponentType = nullptr);
};

struct ColorLog {
    static std::string RedMessage(std::string_view message);
    static std::string YellowMessage(std::string_view message);
    static std::string GreenMessage(std::string_view message);
    static std::string BlueMessage(std::string_view message);
};

/// A log buffer flushed to the console in one line.
struct DebugMessage {
    static std::string msg;
    static int counter;
    /// Appends the text and a line break.
    static void Add(std::string_view log);
    /// Empties the buffer, then adds "Msg id : " and the counter.
    static void Clear();
    /// Logs the buffer and counts the flush.
    static void Flush();
};

/// Destroys its object at start when the running platform is not enabled for it.
class PlatformActivator : public Engine::MonoBehaviour {
public:
    bool iOS = true;  // no effect on this platform
    bool Android = true;
    bool checkedActivation = false;
    void Start() override;
};

/// Re-parents its object under a target at start, or follows a point of it.
class ParentChanger : public Engine::MonoBehaviour {
public:
    Engine::Ref<Engine::Transform> OnStartTransformParent;
    bool TrackParentPosition = false;
    Engine::Vector3 startLocalPos;

    bool TrackParentPositionValue() const { return TrackParentPosition; }
    void Start() override;
    void Update() override;
};

/// Relays animation events of clips to code.
class AnimatorEventReceiver : public Engine::MonoBehaviour {
public:
    std::function<void(const std::string&)> OnAnimStartEvent;
    std::function<void(const std::string&)> OnAnimEndEvent;
    void AnimStartEvent(const std::string& name) {
        if (OnAnimStartEvent) OnAnimStartEvent(name);
    }
    void AnimEndEvent(const std::string& name) {
        if (OnAnimEndEvent) OnAnimEndEvent(name);
    }
};

}  // namespace GameCore::Utils

namespace GameCore::GameCoreConfig {

/// The debug configuration asset at "Configs/DebugConfig".
class DebugConfig : public Engine::ScriptableObject {
public:
    static constexpr const char* configPath = "Configs/DebugConfig";
    /// The asset, loaded on first use; null when missing or of another type.
    static DebugConfig* Instance();

    std::string DebugPanelTemplate;
    bool showPhysics = false;

    /// The debug panel template in a debug build; null otherwise.
    Engine::GameObject* GetDebugPanel() const;
    /// Always false: the physics overlay is not offered.
    bool ShowPhysics() const { return false; }
};

}  // namespace GameCore::GameCoreConfig
