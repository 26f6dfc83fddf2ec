#pragma once

#include <array>
#include "core_services/Initialization/CoreService.h"
// Record types the core tests read and write, registered after the core's own.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core_services/config/ConfigNode.h"
#include "core_services/config/PropertyTree.h"
#include "core_services/serialization/GenericData.h"
#include "engine/math/DateTime.h"
#include "engine/testing/TestWorld.h"

namespace CoreTests {

enum class Mood { Calm = 0, Angry = 3 };

struct Inner {
    int x = 1;
    std::string label;
};

struct BaseRecord {
    virtual ~BaseRecord() = default;
    int baseValue = 7;
};

struct Scalars : BaseRecord {
    bool flag = false;
    char letter = 'A';
    int8_t i8 = 0;
    uint16_t u16 = 0;
    int32_t i32 = 0;
    uint64_t u64 = 0;
    int64_t i64 = 0;
    float f32 = 0;
    double f64 = 0;
    std::string text;
    Mood mood = Mood::Calm;
    Mood moodByName = Mood::Calm;  // written as its member name
    Engine::DateTime when;
    std::string appId;  // alias "app_id"
    std::string hidden;             // public, DontSerializeToJson
    std::string secret;             // non-public, not marked
    std::string kept;               // non-public, SerializeToJson
};

struct Containers {
    std::vector<int> numbers;
    std::vector<Inner> inners;
    std::map<std::string, std::string> names;
    std::map<std::string, Inner> innerByName;
    std::optional<int> maybe;
    Inner inner;
    Pelmark::PropertyTree tree;
};

/// A field whose alias is another field's name.
/// Records with generic fields: one keeping generic data of its own, one without.
struct Reward {
    int amount = 0;
    std::string kind;
};
struct Slot {
    std::string id;
    std::optional<int> extra;  // generic
};
struct Crate : Pelmark::Serialization::Json::GenericDataStore {
    std::string name;
    Reward payload;           // generic
    std::vector<Slot> slots;
};
struct LooseCrate {
    Reward payload;  // generic, with no provider above
};

struct Aliased {
    std::string first;   // alias "second"
    std::string second;
};

/// A configuration node of the tests ("testNode").
class TestNode : public Pelmark::Config::ConfigNode {
public:
    std::string Key() const override { return "testNode"; }
    int speed = 5;
    std::string title = "default";
    std::vector<int> steps;
    Inner inner;
};

/// A node with fixed arrays, one of two dimensions ("gridNode").
class GridNode : public Pelmark::Config::ConfigNode {
public:
    std::string Key() const override { return "gridNode"; }
    std::array<int, 3> row{};
    std::array<std::array<int, 2>, 2> cells{};
    int plain = 0;
};

class OtherNode : public Pelmark::Config::ConfigNode {
public:
    std::string Key() const override { return "testNode"; }
    int speed = 0;
};

void RegisterTestTypes();

/// Registers a consent service that only starts and stops, in the consent
/// service's place in the service scan (the real one lives above the core).
/// Handed to Pelmark::RegisterServiceTypes before any test runs.
void RegisterConsentStandIn();

/// A cross-promotion service that only starts and stops, registered under the
/// real service's name in its place in the scan (the real one lives above the core).
class CrossPromoStandIn final : public Pelmark::CoreService {
protected:
    void InitializeService() override {}
    void DeinitializeService() override {}
};
void RegisterCrossPromoStandIn();

/// Restarts the world over an empty configuration, so that the logger's first use does
/// not warn about a missing one.
inline void StartWithEmptyConfig(Engine::TestWorld& world) {
    world.WriteAsset("Resources/Core/config.json", "{}");
    world.Restart();
}

}  // namespace CoreTests
