/*
 * Supplies the components and the asset type that engine tests put into their worlds. Probe writes
 * its life cycle calls to a shared journal as label.call and carries fields of several kinds for
 * designer data, while Gauge and Tuning have value checks and Marker serves lookups.
 * RegisterProbeTypes ties them to the names used in scene JSON, so it has to run before such a
 * scene is loaded.
 */
#pragma once
// Components for engine tests: they record their lifecycle calls in one
// shared journal, so a test can compare the exact order.

#include <string>
#include <vector>

#include "engine/data/DesignerEvent.h"
#include "engine/data/Resources.h"
#include "engine/scene/GameObject.h"
#include "engine/runtime/MonoBehaviour.h"
#include "engine/core/TypeRegistry.h"

namespace EngineTests {

// The static sits in an inline function, so every source file that includes this header shares one
// vector. It is returned by reference so that tests can clear it.
inline std::vector<std::string>& Journal() {
    static std::vector<std::string> journal;
    return journal;
}

class Probe : public Engine::MonoBehaviour {
public:
    std::string label;
    int count = 0;
    float speed = 0;
    Engine::Ref<Engine::GameObject> other;
    Engine::Ref<Probe> peer;
    std::vector<Engine::Ref<Engine::Transform>> targets;
    Engine::DesignerEvent onPing;
    bool throwInUpdate = false;

    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override {
        // Counted before the throw, so updates tells how often the call was made, including the
        // calls that failed.
        ++updates;
        if (throwInUpdate) throw std::runtime_error("probe failure");
        if (logUpdates) Note("Update");
    }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void Ping() { Note("Ping"); ++pings; }
    void Add(int amount) { count += amount; }

    int updates = 0;
    int pings = 0;
    // Off by default, so that frames do not add Update lines to the exact lists tests compare.
    bool logUpdates = false;

private:
    // Falls back to the object's name while the label is empty, as it is during the Awake of a
    // probe added from code.
    void Note(const char* what) { Journal().push_back((label.empty() ? ObjectName() : label) + "." + what); }
};

/// A component whose field has a registered designer-data check (level in [0, 1]).
class Gauge : public Engine::MonoBehaviour {
public:
    float level = 0.5f;  ///< fraction, [0, 1]
};

/// A designer asset whose field has a registered check (weight > 0).
class Tuning : public Engine::ScriptableObject {
public:
    float weight = 1;  ///< kg, > 0
};

/// A second type, for lookups by type.
class Marker : public Engine::MonoBehaviour {
public:
    int value = 0;
};

// Only the registered fields can be named in designer data; switches such as throwInUpdate are set
// from code. The checks return a message for a refused value: level accepts both 0 and 1, while
// weight refuses 0.
inline void RegisterProbeTypes() {
    using Engine::TypeRegistry;
    TypeRegistry::Class<Probe>("Tests.Probe")
        .Base<Engine::MonoBehaviour>()
        .Field<&Probe::label>("label")
        .Field<&Probe::count>("count")
        .Field<&Probe::speed>("speed")
        .Field<&Probe::other>("other")
        .Field<&Probe::peer>("peer")
        .Field<&Probe::targets>("targets")
        .Field<&Probe::onPing>("onPing")
        .Method<&Probe::Ping>("Ping")
        .Method<&Probe::Add>("Add");
    TypeRegistry::Class<Marker>("Tests.Marker").Base<Engine::MonoBehaviour>().Field<&Marker::value>("value");
    TypeRegistry::Class<Gauge>("Tests.Gauge")
        .Base<Engine::MonoBehaviour>()
        .Field<&Gauge::level>("level")
        .Check<&Gauge::level>("level", [](float v) { return v >= 0 && v <= 1 ? "" : "must be in [0, 1]"; });
    TypeRegistry::Class<Tuning>("Tests.Tuning")
        .Base<Engine::ScriptableObject>()
        .Field<&Tuning::weight>("weight")
        .Check<&Tuning::weight>("weight", [](float v) { return v > 0 ? "" : "must be > 0"; });
}

}  // namespace EngineTests
