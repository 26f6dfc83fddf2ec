/*
 * Checks how scenes, templates and data assets written as JSON are loaded, how errors in them are
 * told, and how references between their objects are resolved. Tests of broken scenes go through
 * LoadSceneError, which writes the text as a scene asset, loads it, steps the world once and
 * returns the reported error. The others write their own assets, load them through SceneManager or
 * Resources and inspect the result. The probes share one Journal, cleared before each test, so an
 * empty Journal means that no probe came alive.
 */
#include <gtest/gtest.h>

#include "Probes.h"
#include "engine/data/Instantiate.h"
#include "engine/data/Resources.h"
#include "engine/scene/Scene.h"
#include "engine/testing/TestWorld.h"

namespace {

using namespace Engine;
using EngineTests::Journal;
using EngineTests::Probe;

class DesignerFiles : public ::testing::Test {
protected:
    void SetUp() override { Journal().clear(); }
    TestWorld world;

    /// Loads a scene file and returns the error it reported ("" when it loaded).
    std::string LoadSceneError(const std::string& json) {
        // Each call overwrites the same asset, so one test can run a whole table of texts through
        // it.
        world.WriteAsset("Scenes/Broken.json", json);
        std::string error;
        SceneManager::sceneLoadFailed().Add([&](const std::string&, const std::string& e) { error = e; });
        auto op = SceneManager::LoadSceneAsync("Broken");
        // One step has to be enough for the load to end, whether it succeeds or fails.
        world.Step();
        EXPECT_TRUE(op && op->isDone());
        // The operation's flag and the reported text must agree: a failure without a message is as
        // wrong as a message without a failure.
        EXPECT_EQ(op->failed(), !error.empty());
        return error;
    }
};

TEST_F(DesignerFiles, SceneErrorsNameTheFileAndTheJsonPath) {
    // The expected text is only a part of the error, so a row may pin the whole path or just its
    // tail. Indexes count from 0: objects[0].children[0] is the first child of the first object.
    struct Case {
        const char* json;
        const char* expected;
    } cases[] = {
        {R"({ "objects": [ { "name": "A", )", "malformed JSON"},
        {R"({ "things": [] })", "expected {\"objects\""},
        {R"({ "objects": [ { "components": [ { "type": "Tests.Nope" } ] } ] })", "objects[0].components[0].type: unknown component type 'Tests.Nope'"},
        {R"({ "objects": [ { "components": [ { "type": "Tests.Probe", "fields": { "count": "many" } } ] } ] })", "objects[0].components[0].fields.count: expected an integer"},
        {R"({ "objects": [ { "components": [ { "type": "Tests.Probe", "fields": { "colour": 1 } } ] } ] })", "fields.colour: no field 'colour'"},
        {R"({ "objects": [ { "children": [ { "components": [ { "type": "Tests.Probe", "fields": { "other": { "ref": "Missing" } } } ] } ] } ] })", "objects[0].children[0].components[0].fields.other: no object 'Missing'"},
        {R"({ "objects": [ { "layer": 40 } ] })", "objects[0].layer: unknown layer 40"},
        {R"({ "objects": [ { "transform": { "position": [1, 2] } } ] })", "objects[0].transform.position: expected an array of 3 numbers"},
        {R"({ "objects": [ { "components": [ { "type": "Tests.Probe", "fields": { "other": { "asset": "Nowhere" } } } ] } ] })", "asset 'Nowhere' not found"},
    };
    for (const auto& c : cases) {
        std::string error = LoadSceneError(c.json);
        EXPECT_NE(error.find("Broken.json"), std::string::npos) << c.json;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
    EXPECT_TRUE(Journal().empty());  // no half-built scene came alive
}

// The limits differ in whether they include their end: mass must be above 0, so both -1 and 0
// fail, while drag may be 0 and fails only below it. A value inside a structure extends the path
// by its own name, as in suspensionSpring.spring.
TEST_F(DesignerFiles, RegisteredFieldChecksAreToldWithTheFileAndTheJsonPath) {
    struct Case {
        const char* json;
        const char* expected;
    } cases[] = {
        {R"({ "objects": [ { "components": [ { "type": "Tests.Gauge", "fields": { "level": 2 } } ] } ] })",
         "objects[0].components[0].fields.level: must be in [0, 1]"},
        {R"({ "objects": [ { "components": [ { "type": "Engine.Rigidbody", "fields": { "mass": -1 } } ] } ] })",
         "objects[0].components[0].fields.mass: must be a finite number > 0"},
        {R"({ "objects": [ { "components": [ { "type": "Engine.Rigidbody", "fields": { "mass": 0 } } ] } ] })",
         "fields.mass: must be a finite number > 0"},
        {R"({ "objects": [ { "components": [ { "type": "Engine.Rigidbody", "fields": { "drag": -0.5 } } ] } ] })",
         "objects[0].components[0].fields.drag: must be a finite number >= 0"},
        {R"({ "objects": [ { "children": [ { "components": [ { "type": "Engine.SphereCollider", "fields": { "radius": -1 } } ] } ] } ] })",
         "objects[0].children[0].components[0].fields.radius: must be a finite number >= 0"},
        {R"({ "objects": [ { "components": [ { "type": "Engine.BoxCollider", "fields": { "size": [1, -2, 1] } } ] } ] })",
         "fields.size: must be finite numbers >= 0"},
        {R"({ "objects": [ { "components": [ { "type": "Engine.WheelCollider", "fields": { "brakeTorque": -10 } } ] } ] })",
         "fields.brakeTorque: must be a finite number >= 0"},
        {R"({ "objects": [ { "components": [ { "type": "Engine.WheelCollider", "fields": { "suspensionSpring": { "spring": -1 } } } ] } ] })",
         "objects[0].components[0].fields.suspensionSpring.spring: must be a finite number >= 0"},
    };
    for (const auto& c : cases) {
        // Without this, an earlier row's error could satisfy the log check below. The row for mass
        // 0 expects a text that is also contained in the error for mass -1, so it would pass even
        // if its own load logged nothing.
        world.log().Clear();
        std::string error = LoadSceneError(c.json);
        EXPECT_NE(error.find("Broken.json: "), std::string::npos) << c.json;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        // The same error must reach the log as well as the event.
        EXPECT_TRUE(world.log().Contains(LogType::Error, c.expected)) << c.expected;
    }
}

// Uses values on the limits: level 1 is the top of [0, 1], and drag 0 is the lowest one allowed.
TEST_F(DesignerFiles, ValuesWithinTheCheckedRangesLoad) {
    EXPECT_EQ(LoadSceneError(R"({ "objects": [ { "name": "Rig", "components": [
        { "type": "Tests.Gauge", "fields": { "level": 1 } },
        { "type": "Engine.Rigidbody", "fields": { "mass": 2.5, "drag": 0 } } ] } ] })"),
              "");
    GameObject* rig = GameObject::Find("Rig");
    ASSERT_NE(rig, nullptr);
    EXPECT_FLOAT_EQ(rig->GetComponent<EngineTests::Gauge>()->level, 1);
    // Also catches a load that succeeds but logs an error on the way.
    EXPECT_EQ(world.log().Count(LogType::Error), 0u);
}

TEST_F(DesignerFiles, DesignerAssetFieldChecksFailTheLoadWithTheFileAndThePath) {
    world.WriteAsset("Resources/Configs/Heavy.json", R"({ "type": "Tests.Tuning", "name": "Heavy", "fields": { "weight": 0 } })");
    world.WriteAsset("Resources/Configs/Light.json", R"({ "type": "Tests.Tuning", "name": "Light", "fields": { "weight": 0.5 } })");
    // A failed check yields null instead of an asset with some fallback weight. The caller gets no
    // message, so the reason is looked up in the log. Its path begins at fields, because such a
    // file describes one asset and has no objects list.
    EXPECT_EQ(Resources::Load("Configs/Heavy"), nullptr);
    EXPECT_TRUE(world.log().Contains(LogType::Error, "Heavy.json: fields.weight: must be > 0"));
    auto* light = Resources::Load<EngineTests::Tuning>("Configs/Light");
    ASSERT_NE(light, nullptr);
    EXPECT_FLOAT_EQ(light->weight, 0.5f);
}

// Repeats open, then adds inner once, then repeats close as often: Deep(2, "[", "1", "]") gives
// "[[1]]".
std::string Deep(int depth, const std::string& open, const std::string& inner, const std::string& close) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += open;
    text += inner;
    for (int i = 0; i < depth; ++i) text += close;
    return text;
}

TEST_F(DesignerFiles, ValuesOfTheWrongTypeOrRangeAreOneShortErrorNeverACrash) {
    // Long enough that an error quoting it in full could not stay short next to its path; the rows
    // using it therefore expect only its first letters.
    const std::string longName(300, 'n');
    // The numbers sit just past a limit. A float ends near 3.4e38, so 3.5e38 and -1e39 fail, while
    // 1e99999 does not even fit a double and is reported without its value. Layer 4294967301 is
    // 2^32 + 5: cut to 32 bits it would pass as 5, so it has to be checked before it is narrowed.
    // The texts nested 100000 deep must be refused by the depth limit, since code that recursed
    // that far could run out of stack.
    const std::pair<std::string, std::string> cases[] = {
        {R"({ "objects": [ { "name": 5 } ] })", "objects[0].name: expected a text, not 5"},
        {R"({ "objects": [ { "name": {"a": [1, 2]} } ] })", "objects[0].name: expected a text"},
        {R"({ "objects": [ { "name": "A", "components": [ { "type": "Tests.Probe", "fields": { "other": { "ref": "A", "component": 7 } } } ] } ] })",
         "objects[0].components[0].fields.other.component: expected a type name, not 7"},
        {R"({ "objects": [ { "transform": { "position": [0, 1e99999, 0] } } ] })",
         "objects[0].transform.position[1]: number out of range"},
        {R"({ "objects": [ { "transform": { "position": [0, 0, -1e39] } } ] })",
         "objects[0].transform.position[2]: number -1e+39 out of range for a float"},
        {R"({ "objects": [ { "components": [ { "type": "Tests.Probe", "fields": { "speed": 3.5e38 } } ] } ] })",
         "objects[0].components[0].fields.speed: number 3.5e+38 out of range for a float"},
        {R"({ "objects": [ { "components": [ { "type": "Tests.Probe", "fields": { "count": 1e30 } } ] } ] })",
         "fields.count: integer 1e+30 out of range"},
        {R"({ "objects": [ { "layer": 4294967301 } ] })", "objects[0].layer: unknown layer 4294967301"},
        {R"({ "objects": [ { "components": [ { "type": "Tests.Probe", "fields": { "label": )" +
             Deep(100000, "[", "1", "]") + " } } ] } ] }",
         "nested deeper than 128 levels"},
        {R"({ "objects": [ )" + Deep(100000, R"({ "name": "a", "children": [ )", "", "] }") + " ] }",
         "objects[0].children[0].children[0]"},
        {R"({ "objects": [ { "components": [ { "type": "Tests.Probe", "fields": { "other": { "asset": ")" + longName +
             R"(" } } } ] } ] })",
         "fields.other.asset: \"nnnnnnnn"},
        {R"({ "objects": [ { "template": ")" + longName + R"(" } ] })", "objects[0].template: template \"nnnn"},
        {R"({ "objects": [ { "components": [ { "type": "Tests.Probe", "fields": { "other": { "asset": "../Scenes/Broken" } } } ] } ] })",
         "is not a resource name (it has an empty, '.' or '..' part)"},
    };
    for (const auto& [json, expected] : cases) {
        std::string error = LoadSceneError(json);
        // Only the first 300 characters are printed, so that an overlong error does not flood the
        // test output.
        EXPECT_NE(error.find("Broken.json: "), std::string::npos) << error.substr(0, 300);
        EXPECT_NE(error.find(expected), std::string::npos) << error.substr(0, 300);
        // Holds for the long names and the deep nesting too: neither a quoted value nor a path
        // such as children[0].children[0] may grow with the input.
        EXPECT_LT(error.size(), 400u) << error.substr(0, 300);
        EXPECT_EQ(error.find('\n'), std::string::npos) << error.substr(0, 300);
    }
    EXPECT_TRUE(Journal().empty());
}

TEST_F(DesignerFiles, NamesAreCheckedBeforeTheFileSystemIsAsked) {
    // Longer than the 255 bytes that common file systems allow for one part of a path; it is tried
    // alone and as a middle folder.
    const std::string tooLong(300, 'x');
    for (const std::string& name : {tooLong, std::string("a/") + tooLong + "/b", std::string("../Scenes/X"),
                                    std::string("/etc/passwd"), std::string("a//b"), std::string("a\\b"), std::string()}) {
        // The length is printed in place of the name, which may be 300 characters long.
        EXPECT_FALSE(Resources::Exists(name)) << name.size();
        EXPECT_EQ(Resources::Load(name), nullptr);
        EXPECT_FALSE(SceneManager::SceneExists(name));
        // A refused name gives no operation at all, unlike a broken file, whose operation finishes
        // as failed.
        EXPECT_EQ(SceneManager::LoadSceneAsync(name), nullptr);
    }
    // The counterpart to the refusals: a name may contain folders, and it is asked for without the
    // file's extension.
    world.WriteAsset("Resources/Deep/Er/Asset.txt", "text");
    EXPECT_TRUE(Resources::Exists("Deep/Er/Asset"));
}

TEST_F(DesignerFiles, DeeplyNestedObjectsWithinTheLimitAreBuiltInFileOrder) {
    // 60 levels of children (120 levels of JSON), each with two children: the second a leaf.
    std::string json = R"({ "objects": [ )";
    // Each level adds an object and a children array. With the outer object and its list that
    // makes 2 + 120, and the bottom object is level 123, still within the limit of 128.
    const int levels = 60;
    for (int i = 0; i < levels; ++i) json += R"({ "name": "n)" + std::to_string(i) + R"(", "children": [ )";
    json += R"({ "name": "bottom" })";
    // Runs from the innermost level outwards, since each pass closes one children list. The first
    // pass puts leaf59 after bottom inside n59, and the last puts leaf0 after n1 inside n0.
    for (int i = levels - 1; i >= 0; --i) json += R"(, { "name": "leaf)" + std::to_string(i) + R"(" } ] })";
    json += " ] }";
    ASSERT_EQ(LoadSceneError(json), "");
    Transform* t = SceneManager::GetActiveScene().GetRootGameObjects().at(0)->transform();
    for (int i = 0; i < levels; ++i) {
        // Stops the test on a wrong count, because the next lines use both children.
        ASSERT_EQ(t->childCount(), 2) << i;
        EXPECT_EQ(t->GetChild(1)->gameObject()->name(), "leaf" + std::to_string(i));
        // The first child is the next level down, so after 60 passes t has gone from n0 past n59
        // to bottom.
        t = t->GetChild(0);
    }
    EXPECT_EQ(t->gameObject()->name(), "bottom");
}

TEST_F(DesignerFiles, FailedLoadLeavesTheCurrentSceneAlone) {
    world.WriteAsset("Scenes/Good.json", R"({ "objects": [ { "name": "Kept" } ] })");
    SceneManager::LoadScene("Good");
    world.Step();
    // The returned error is dropped here; what counts is that the earlier scene and its object
    // outlive the failed load.
    LoadSceneError(R"({ "objects": [ { "components": [ { "type": "Missing.Type" } ] } ] })");
    EXPECT_NE(GameObject::Find("Kept"), nullptr);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Good");
    // A name without a scene file is refused straight away with null, and no step is needed.
    EXPECT_EQ(SceneManager::LoadSceneAsync("NoSuchScene"), nullptr);
}

TEST_F(DesignerFiles, ReferencesResolveToObjectsAndComponentsOfTheFile) {
    // A reference is a path of names from a root object. The same "Root/Kid" fills fields of
    // different kinds: other receives the object, peer its Probe and targets its transform. Root
    // also refers to itself and to a child that comes later in the text, so references cannot
    // depend on the order of the objects.
    world.WriteAsset("Scenes/Refs.json", R"({ "objects": [
      { "name": "Root", "components": [ { "type": "Tests.Probe", "fields": {
          "label": "root", "other": { "ref": "Root/Kid" }, "peer": { "ref": "Root/Kid" },
          "targets": [ { "ref": "Root" }, { "ref": "Root/Kid" } ],
          "onPing": [ { "target": { "ref": "Root/Kid" }, "component": "Tests.Probe", "method": "Ping" },
                      { "target": { "ref": "Root/Kid" }, "component": "Tests.Probe", "method": "Add", "argument": 5 } ] } } ],
        "children": [ { "name": "Kid", "components": [ { "type": "Tests.Probe", "fields": { "label": "kid" } } ] } ] } ] })");
    SceneManager::LoadScene("Refs");
    world.Step();
    auto* root = GameObject::Find("Root")->GetComponent<Probe>();
    auto* kid = GameObject::Find("Root/Kid")->GetComponent<Probe>();
    EXPECT_EQ(root->other.Get(), kid->gameObject());
    EXPECT_EQ(root->peer.Get(), kid);
    ASSERT_EQ(root->targets.size(), 2u);
    EXPECT_EQ(root->targets[1].Get(), kid->transform());
    // Runs both entries from the file: Ping raises pings to 1, and Add passes its argument 5. The
    // kid's own fields set no count, so the 5 comes from that call.
    root->onPing.Invoke();
    EXPECT_EQ(kid->pings, 1);
    EXPECT_EQ(kid->count, 5);
}

TEST_F(DesignerFiles, InstantiateRemapsInnerReferencesAndKeepsOuterOnes) {
    world.WriteAsset("Resources/Things/Pair.json", R"({ "objects": [
      { "name": "Pair", "components": [ { "type": "Tests.Probe", "fields": {
          "label": "pair", "count": 7, "peer": { "ref": "Pair/Kid" }, "targets": [ { "ref": "Pair/Kid" } ],
          "onPing": [ { "target": { "ref": "Pair/Kid" }, "component": "Tests.Probe", "method": "Ping" } ] } } ],
        "children": [ { "name": "Kid", "components": [ { "type": "Tests.Probe", "fields": { "label": "kid" } } ] } ] } ] })");
    auto* original = Resources::Load<GameObject>("Things/Pair");
    ASSERT_NE(original, nullptr);
    EXPECT_EQ(Resources::Load<GameObject>("Things/Pair"), original);  // loaded once
    EXPECT_TRUE(Journal().empty());  // templates never come alive

    GameObject* outside = GameObject::Create("Outside");
    // Set on the template after loading, so the copy has two kinds of reference to deal with:
    // peer, targets and onPing point inside the template and must move to the copy's own Kid,
    // while this one points outside it and must stay as it is.
    original->GetComponent<Probe>()->other = outside;

    GameObject* copy = Instantiate(original);
    auto* probe = copy->GetComponent<Probe>();
    // Searches below the copy's transform, so this is the copy's Kid and not the template's.
    auto* kid = copy->transform()->Find("Kid")->gameObject()->GetComponent<Probe>();
    EXPECT_EQ(copy->name(), "Pair(Clone)");
    EXPECT_EQ(probe->count, 7);
    EXPECT_EQ(probe->peer.Get(), kid);
    EXPECT_EQ(probe->targets[0].Get(), kid->transform());
    EXPECT_EQ(probe->other.Get(), outside);
    probe->onPing.Invoke();
    EXPECT_EQ(kid->pings, 1);
    // The event on the copy must not reach the template, whose Kid still has no pings.
    EXPECT_EQ(original->transform()->Find("Kid")->gameObject()->GetComponent<Probe>()->pings, 0);
    // The parent finishes both Awake and OnEnable before the kid's Awake, so the objects come
    // alive one after another, not in one round of Awake followed by one of OnEnable. The template
    // adds no entries of its own.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"pair.Awake", "pair.OnEnable", "kid.Awake", "kid.OnEnable", "kid.Ping"}));
}

TEST_F(DesignerFiles, TextAssetsKeepTheirExtensionAndMissingAssetsAreNull) {
    world.WriteAsset("Resources/Core/config.json", R"({"logger": {}})");
    auto* text = Resources::Load<TextAsset>("Core/config");
    ASSERT_NE(text, nullptr);
    // The text must come back exactly as written, not parsed and printed anew.
    EXPECT_EQ(text->text(), R"({"logger": {}})");
    EXPECT_EQ(Resources::Load("Core/missing"), nullptr);
    // The asset exists, yet asking for it as another type gives null, so callers must check the
    // result even for a name that Exists accepts.
    EXPECT_EQ(Resources::Load<GameObject>("Core/config"), nullptr);  // not a template
}

}  // namespace
