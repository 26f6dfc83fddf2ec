/*
 * Pins down the life cycle of scene objects: when Awake, OnEnable, Start, Update, OnDisable and
 * OnDestroy run, when destruction takes effect, and how hierarchy, lookups, transforms and
 * component memory behave around it. Many tests load a small JSON scene or create objects in a
 * TestWorld, advance it frame by frame with Step, and compare the journal that Probe components
 * write with an exact list of lines. The journal is shared by the whole process, so the fixture
 * empties it before each test, and tests clear it again to leave setup calls out of a comparison.
 */
#include <gtest/gtest.h>

#include "Probes.h"
#include "engine/scene/Scene.h"
#include "engine/runtime/Runtime.h"
#include "engine/runtime/Time.h"
#include "engine/testing/TestWorld.h"

namespace {

using namespace Engine;
using EngineTests::Journal;
using EngineTests::Marker;
using EngineTests::Probe;
using Lines = std::vector<std::string>;

// The fixture's world is built before SetUp runs, so clearing the journal there also drops
// anything recorded by an earlier test. Tests here may therefore compare the whole journal, not
// just its tail.
class Lifecycle : public ::testing::Test {
protected:
    void SetUp() override { Journal().clear(); }
    TestWorld world;

    // Runs a full frame after asking for the scene, so on return the active objects have had
    // Awake, Start and one Update. A test interested only in later calls must clear the journal
    // after this.
    void LoadScene(const std::string& json) {
        world.WriteAsset("Scenes/Test.json", json);
        SceneManager::LoadScene("Test");
        world.Step();
    }
};

// Covers the two ways of being off: B sits on an inactive object below an active parent, while C2
// is a disabled component on an active object. They differ in whether Awake runs on load.
const char* kScene = R"({ "objects": [
  { "name": "A", "components": [ { "type": "Tests.Probe", "fields": { "label": "A" } } ],
    "children": [ { "name": "B", "active": false,
                    "components": [ { "type": "Tests.Probe", "fields": { "label": "B" } } ] } ] },
  { "name": "C", "components": [ { "type": "Tests.Probe", "fields": { "label": "C" } },
                                 { "type": "Tests.Probe", "enabled": false, "fields": { "label": "C2" } } ] } ] })";

TEST_F(Lifecycle, SceneLoadAwakensInHierarchyOrderThenStartsBeforeUpdate) {
    LoadScene(kScene);
    // Awake and OnEnable run as a pair for each component, not in two passes, and the Starts
    // follow once all are awake. C2 gets Awake despite being disabled, because its object is
    // active; B gets nothing, because its object is not.
    EXPECT_EQ(Journal(), (Lines{"A.Awake", "A.OnEnable", "C.Awake", "C.OnEnable", "C2.Awake", "A.Start", "C.Start"}));
    auto* a = GameObject::Find("A")->GetComponent<Probe>();
    EXPECT_EQ(a->updates, 1);
}

TEST_F(Lifecycle, ActivatingInactiveObjectRunsAwakeOnceAndStartNextFrame) {
    LoadScene(kScene);
    Journal().clear();
    Transform* b = GameObject::Find("A")->transform()->Find("B");
    ASSERT_NE(b, nullptr);
    b->gameObject()->SetActive(true);
    // Both calls happen inside SetActive, before any Step; only Start has to wait for the next
    // frame.
    EXPECT_EQ(Journal(), (Lines{"B.Awake", "B.OnEnable"}));
    world.Step();
    b->gameObject()->SetActive(false);
    b->gameObject()->SetActive(true);
    // The second activation adds OnEnable alone. Awake and Start are each spent on the first one.
    EXPECT_EQ(Journal(), (Lines{"B.Awake", "B.OnEnable", "B.Start", "B.OnDisable", "B.OnEnable"}));
}

TEST_F(Lifecycle, DisabledComponentGetsNoUpdateAndStartsWhenFirstEnabled) {
    LoadScene(kScene);
    auto probes = GameObject::Find("C")->GetComponents<Probe>();
    ASSERT_EQ(probes.size(), 2u);
    EXPECT_EQ(probes[1]->updates, 0);
    Journal().clear();
    probes[1]->SetEnabled(true);
    world.Step();
    EXPECT_EQ(Journal(), (Lines{"C2.OnEnable", "C2.Start"}));
    // Start and the first Update fall in the same frame, so one Step after enabling gives exactly
    // one update.
    EXPECT_EQ(probes[1]->updates, 1);
}

TEST_F(Lifecycle, ComponentAddedAtRunTimeAwakensAtOnceAndStartsNextFrame) {
    GameObject* go = GameObject::Create("Runtime");
    auto* p = go->AddComponent<Probe>();
    // AddComponent returns after Awake and OnEnable have run. The label is still empty at that
    // time, so the probe records itself under the object's name.
    EXPECT_EQ(Journal(), (Lines{"Runtime.Awake", "Runtime.OnEnable"}));
    EXPECT_FALSE(p->started());
    world.Step();
    EXPECT_TRUE(p->started());
    EXPECT_EQ(p->updates, 1);
}

TEST_F(Lifecycle, DestroyTakesEffectAtFrameEndAndKillsEveryHandle) {
    LoadScene(kScene);
    GameObject* a = GameObject::Find("A");
    Ref<GameObject> aRef = a;
    // The three handles cover the object itself, a component on it and a child's transform.
    // Destroying the root object must turn all of them false, not just the one that was passed to
    // Destroy.
    Ref<Probe> probeRef = a->GetComponent<Probe>();
    Ref<Transform> childRef = a->transform()->GetChild(0);
    Journal().clear();

    Object::Destroy(a);
    EXPECT_TRUE(aRef);  // still alive until the frame ends
    world.Step();
    EXPECT_FALSE(aRef);
    EXPECT_FALSE(probeRef);
    EXPECT_FALSE(childRef);
    EXPECT_EQ(probeRef.Get(), nullptr);
    // The inactive child was never awoken: no OnDestroy for it.
    EXPECT_EQ(Journal(), (Lines{"A.OnDisable", "A.OnDestroy"}));
    EXPECT_EQ(GameObject::Find("A"), nullptr);
}

TEST_F(Lifecycle, DestroyingAComponentLeavesItsObject) {
    GameObject* go = GameObject::Create("Host");
    auto* probe = go->AddComponent<Probe>();
    Ref<Probe> ref = probe;
    Object::DestroyImmediate(probe);
    // Unlike Destroy, this needs no Step. The raw probe pointer is dead from here on, so the check
    // goes through the Ref.
    EXPECT_FALSE(ref);
    EXPECT_EQ(go->GetComponent<Probe>(), nullptr);
    EXPECT_TRUE(go->IsAlive());
}

TEST_F(Lifecycle, ExceptionInUpdateIsLoggedAndTheFrameGoesOn) {
    GameObject* go = GameObject::Create("Faulty");
    auto* faulty = go->AddComponent<Probe>();
    faulty->throwInUpdate = true;
    auto* healthy = GameObject::Create("Healthy")->AddComponent<Probe>();
    world.Step(2);
    EXPECT_EQ(healthy->updates, 2);
    // Update raises its counter before it throws, so 2 shows that the faulty probe was called
    // again in the second frame and was not switched off by its first exception.
    EXPECT_EQ(faulty->updates, 2);
    EXPECT_TRUE(world.log().Contains(LogType::Error, "probe failure"));
}

TEST_F(Lifecycle, SingleSceneLoadDestroysOldObjectsButKeepsPersistentOnes) {
    LoadScene(kScene);
    GameObject* keeper = GameObject::Create("Keeper");
    // The label is set only after AddComponent has returned, so it names later journal lines but
    // not this probe's Awake and OnEnable.
    keeper->AddComponent<Probe>()->label = "K";
    // Must come before the next scene is loaded: the Step below destroys A with its scene, and
    // keeper would otherwise be among the old scene's objects too.
    Object::DontDestroyOnLoad(keeper);
    Ref<GameObject> a = GameObject::Find("A");
    world.WriteAsset("Scenes/Next.json", R"({ "objects": [ { "name": "N" } ] })");
    SceneManager::LoadScene("Next");
    world.Step();
    EXPECT_FALSE(a);
    EXPECT_TRUE(keeper->IsAlive());
    EXPECT_NE(GameObject::Find("N"), nullptr);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Next");
}

TEST_F(Lifecycle, FindAndLookupsWalkDepthFirstInHierarchyOrder) {
    LoadScene(R"({ "objects": [ { "name": "Root", "components": [ { "type": "Tests.Marker", "fields": { "value": 1 } } ],
        "children": [ { "name": "X", "children": [ { "name": "Y", "components": [ { "type": "Tests.Marker", "fields": { "value": 3 } } ] } ],
                        "components": [ { "type": "Tests.Marker", "fields": { "value": 2 } } ] },
                      { "name": "Z", "active": false, "components": [ { "type": "Tests.Marker", "fields": { "value": 4 } } ] } ] } ] })");
    GameObject* root = GameObject::Find("Root");
    std::vector<int> values;
    for (auto* m : root->GetComponentsInChildren<EngineTests::Marker>()) values.push_back(m->value);
    // A parent's components come before those of its children, so X (2) precedes Y (3) even though
    // the JSON lists X's children ahead of its components. Z is skipped until the call with true
    // asks for inactive objects as well.
    EXPECT_EQ(values, (std::vector<int>{1, 2, 3}));
    values.clear();
    for (auto* m : root->GetComponentsInChildren<EngineTests::Marker>(true)) values.push_back(m->value);
    EXPECT_EQ(values, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(GameObject::Find("Root/X/Y"), root->transform()->Find("X/Y")->gameObject());
    EXPECT_EQ(GameObject::Find("Z"), nullptr);  // inactive objects are not found
    // The search starts at the object itself, so Y's own marker (3) wins over the one on its
    // parent X (2).
    EXPECT_EQ(GameObject::Find("Y")->GetComponentInParent<EngineTests::Marker>()->value, 3);
}

TEST_F(Lifecycle, ReparentingKeepsWorldPose) {
    GameObject* parent = GameObject::Create("P");
    parent->transform()->SetPosition(Vector3(10, 0, 0));
    parent->transform()->SetLocalScale(Vector3(2, 2, 2));
    GameObject* child = GameObject::Create("C");
    child->transform()->SetPosition(Vector3(12, 4, 0));
    child->transform()->SetParent(parent->transform());
    // The world position stays at (12, 4, 0), so the local one becomes the offset divided by the
    // parent's scale: (12 - 10) / 2 = 1 and 4 / 2 = 2. Moving the parent to the origin then puts
    // the child at x = 0 + 2 * 1 = 2.
    EXPECT_NEAR(child->transform()->localPosition().x, 1.0f, 1e-5f);
    EXPECT_NEAR(child->transform()->localPosition().y, 2.0f, 1e-5f);
    EXPECT_NEAR(child->transform()->position().y, 4.0f, 1e-5f);
    parent->transform()->SetPosition(Vector3(0, 0, 0));
    EXPECT_NEAR(child->transform()->position().x, 2.0f, 1e-5f);
}

}  // namespace

namespace {

// Counts the markers below it at the moment of its own Awake, which tells whether the children and
// their components already exist by then.
class ChildCounter : public Engine::MonoBehaviour {
public:
    size_t seenInAwake = 0;
    void Awake() override { seenInAwake = GetComponentsInChildren<EngineTests::Marker>().size(); }
};

TEST(LifecycleOrder, AwakeSeesTheWholeActivatedHierarchy) {
    Engine::TestWorld world;
    // The scene refers to the component by this registered name, so the registration has to
    // precede the load.
    Engine::TypeRegistry::Class<ChildCounter>("Tests.ChildCounter").Base<Engine::MonoBehaviour>();
    world.WriteAsset("Scenes/Tree.json", R"({ "objects": [ { "name": "Top", "components": [ { "type": "Tests.ChildCounter" } ],
        "children": [ { "name": "A", "components": [ { "type": "Tests.Marker" } ],
                        "children": [ { "name": "B", "components": [ { "type": "Tests.Marker" } ] } ] } ] } ] })");
    Engine::SceneManager::LoadScene("Tree");
    world.Step();
    // Top is the root and the markers sit one and two levels below it, on A and B. A count of 2
    // means the tree was complete before the topmost Awake ran.
    EXPECT_EQ(Engine::GameObject::Find("Top")->GetComponent<ChildCounter>()->seenInAwake, 2u);
}

}  // namespace

// ---- bookkeeping that must stay right at any count --------------------------------------

/// Roots leave their scene's list in O(1) by leaving a hole; the list must still
/// read in hierarchy order, count right, and allow removal while it is walked.
TEST_F(Lifecycle, RootsKeepTheirOrderThroughRemovalsAndAdditions) {
    std::vector<GameObject*> roots;
    for (int i = 0; i < 8; ++i) roots.push_back(GameObject::Create("R" + std::to_string(i)));
    world.Step();
    const auto names = [] {
        Lines out;
        for (GameObject* root : SceneManager::GetActiveScene().GetRootGameObjects()) out.push_back(root->name());
        return out;
    };
    Object::Destroy(roots[1]);
    Object::Destroy(roots[6]);
    Object::DestroyImmediate(roots[3]);
    // Only R3 is gone at this point: 8 - 1 = 7. R1 and R6 are marked for destruction but still
    // count until the Step below.
    EXPECT_EQ(SceneManager::GetActiveScene().rootCount(), 7);
    EXPECT_EQ(roots[4]->transform()->GetSiblingIndex(), 3);  // R1 waits for the frame end; R3 left a hole
    world.Step();
    EXPECT_EQ(names(), (Lines{"R0", "R2", "R4", "R5", "R7"}));
    // Taking a parent also removes an object from the roots, so R2 drops out of the list without
    // being destroyed. R7 then moves to the front and Late, created last, stays at the end with
    // index 4.
    roots[2]->transform()->SetParent(roots[0]->transform());
    GameObject* late = GameObject::Create("Late");
    roots[7]->transform()->SetSiblingIndex(0);
    EXPECT_EQ(names(), (Lines{"R7", "R0", "R4", "R5", "Late"}));
    EXPECT_EQ(late->transform()->GetSiblingIndex(), 4);
    // A root destroyed at once while the roots are walked: the walk goes on past it.
    Lines walked;
    for (GameObject* root : world.runtime().Scenes().Get(SceneManager::GetActiveScene().handle())->roots) {
        walked.push_back(root->name());
        // R4 directly follows R0 here, so the element the walk would visit next disappears under
        // it. R5 and Late must still be reached.
        if (root->name() == "R0") Object::DestroyImmediate(roots[4]);
    }
    EXPECT_EQ(walked, (Lines{"R7", "R0", "R5", "Late"}));
}

/// A component waiting for Start leaves the queue in O(1) when destroyed; the
/// others still start, in the order they were queued, also when queued by a Start.
TEST_F(Lifecycle, DestroyedComponentsLeaveTheStartQueueAndTheOthersStartInOrder) {
    std::vector<Probe*> probes;
    for (const char* label : {"P0", "P1", "P2", "P3"}) {
        auto* p = GameObject::Create(label)->AddComponent<Probe>();
        p->label = label;
        probes.push_back(p);
    }
    Object::DestroyImmediate(probes[1]);
    // Destroys the whole object, where the line above destroys only a component; both ways must
    // take the probe out of the queue.
    Object::DestroyImmediate(probes[2]->gameObject());
    // Drops the Awake and OnEnable lines of all four probes and the calls made by the two
    // destructions, leaving only what the Step records.
    Journal().clear();
    world.Step();
    EXPECT_EQ(Journal(), (Lines{"P0.Start", "P3.Start"}));
    EXPECT_EQ(probes[0]->updates, 1);
    EXPECT_EQ(probes[3]->updates, 1);
}

/// Casts answered from the type-tag table agree with dynamic_cast, through
/// interfaces and bases, for every component of a mixed object, again and again.
struct ITagged {
    virtual ~ITagged() = default;
    virtual int Tag() const = 0;
};
// ITagged is a second base with no relation to Component, so its part of the object has an address
// of its own. A cast that merely reinterpreted the Component pointer would give a wrong result
// here.
struct TaggedProbe : Probe, ITagged {
    int Tag() const override { return 7; }
};
TEST_F(Lifecycle, TypeTagCastsAgreeWithDynamicCast) {
    GameObject* go = GameObject::Create("Mixed");
    go->AddComponent<Marker>();
    auto* tagged = go->AddComponent<TaggedProbe>();
    go->AddComponent<Probe>();
    // Repeated rounds ask the same questions of the same objects, so a remembered answer is
    // compared with dynamic_cast as well as a first one. The object mixes hits and misses: Marker,
    // for one, is neither a Probe nor an ITagged.
    for (int round = 0; round < 3; ++round) {
        for (const auto& c : go->components()) {
            Component* raw = c.get();
            EXPECT_EQ(TagCast<ITagged>(raw), dynamic_cast<ITagged*>(raw));
            EXPECT_EQ(TagCast<Probe>(raw), dynamic_cast<Probe*>(raw));
            EXPECT_EQ(TagCast<Transform>(raw), dynamic_cast<Transform*>(raw));
            EXPECT_EQ(TagCast<MonoBehaviour>(raw), dynamic_cast<MonoBehaviour*>(raw));
        }
        ASSERT_EQ(go->GetComponent<ITagged>(), static_cast<ITagged*>(tagged));
        EXPECT_EQ(go->GetComponent<ITagged>()->Tag(), 7);
        // TaggedProbe derives from Probe, so it counts along with the plain one; Marker does not.
        EXPECT_EQ(go->GetComponents<Probe>().size(), 2u);
    }
}

/// The world-to-local matrix is kept, and made again when this transform or an ancestor moves.
TEST_F(Lifecycle, WorldToLocalFollowsEveryChangeAbove) {
    GameObject* parent = GameObject::Create("Parent");
    GameObject* child = GameObject::Create("Child", parent->transform());
    child->transform()->SetLocalPosition({1, 0, 0});
    const Vector3 world{5, 5, 0};
    // Checks one pose in two ways: a point taken to local space and back must return to where it
    // was, and the matrix must agree with InverseTransformPoint. The text given as when names the
    // step in a failure message.
    const auto expect = [&](const char* when) {
        const Vector3 local = child->transform()->InverseTransformPoint(world);
        const Vector3 back = child->transform()->TransformPoint(local);
        EXPECT_NEAR(back.x, world.x, 1e-4) << when;
        EXPECT_NEAR(back.y, world.y, 1e-4) << when;
        const Vector3 viaMatrix = child->transform()->worldToLocalMatrix().MultiplyPoint3x4(world);
        EXPECT_NEAR(viaMatrix.x, local.x, 1e-4) << when;
        EXPECT_NEAR(viaMatrix.y, local.y, 1e-4) << when;
    };
    expect("first");
    // The child sits at x = 1 below a parent at the origin, so 5 - 1 = 4. With the parent at x = 2
    // the result is 5 - 2 - 1 = 2, and with the parent scaled by 2 the y value is 5 / 2 = 2.5.
    EXPECT_NEAR(child->transform()->InverseTransformPoint(world).x, 4, 1e-4);
    parent->transform()->SetLocalPosition({2, 0, 0});
    EXPECT_NEAR(child->transform()->InverseTransformPoint(world).x, 2, 1e-4);
    parent->transform()->SetLocalScale({2, 2, 2});
    expect("parent scaled");
    EXPECT_NEAR(child->transform()->InverseTransformPoint(world).y, 2.5, 1e-4);
    parent->transform()->SetLocalEulerAngles({0, 0, 90});
    expect("parent turned");
    child->transform()->SetParent(nullptr);
    expect("detached");
}

/// Caches of found objects ask whether anything changed since.
TEST_F(Lifecycle, TheObjectsVersionChangesWithObjectsComponentsAndScenes) {
    auto version = Object::ObjectsVersion();
    // Takes the current version as the new base each time it is asked, so every call covers only
    // what happened since the call before it.
    const auto changed = [&version] {
        const bool moved = Object::ObjectsVersion() != version;
        version = Object::ObjectsVersion();
        return moved;
    };
    GameObject* go = GameObject::Create("V");
    EXPECT_TRUE(changed());
    world.Step();
    EXPECT_FALSE(changed());  // a frame alone changes nothing
    auto* marker = go->AddComponent<Marker>();
    EXPECT_TRUE(changed());
    Object::DestroyImmediate(marker);
    EXPECT_TRUE(changed());
    Object::DontDestroyOnLoad(go);
    EXPECT_TRUE(changed());
    LoadScene(R"({ "objects": [ { "name": "Loaded" } ] })");
    EXPECT_TRUE(changed());
    Object::Destroy(go);
    // Destroy alone only marks the object; the Step carries the destruction out, so the version is
    // asked after it.
    world.Step();
    EXPECT_TRUE(changed());
}

/// Components share slabs with others of their size: components of many sizes
/// made, freed and made again in a mixed order never overlap, and an
/// over-aligned one gets its alignment.
template <std::size_t Bytes>
struct Sized : MonoBehaviour {
    unsigned char payload[Bytes];
    void Fill(unsigned char value) { std::fill(std::begin(payload), std::end(payload), value); }
    // Looks at every byte, so a neighbour that overwrote only part of the payload is noticed too.
    bool Holds(unsigned char value) const {
        return std::all_of(std::begin(payload), std::end(payload), [value](unsigned char b) { return b == value; });
    }
};
struct alignas(64) Aligned : MonoBehaviour {
    int value = 3;
};
TEST_F(Lifecycle, ComponentsOfManySizesKeepTheirOwnMemory) {
    GameObject* go = GameObject::Create("Many");
    std::vector<std::pair<Component*, unsigned char>> made;
    // The list holds plain Component pointers, so the size is found again by trying each cast. An
    // entry that matches none of the four sizes leaves holds false and fails.
    const auto check = [&] {
        for (auto& [c, value] : made) {
            bool holds = false;
            if (auto* s = dynamic_cast<Sized<1>*>(c)) holds = s->Holds(value);
            else if (auto* m = dynamic_cast<Sized<24>*>(c)) holds = m->Holds(value);
            else if (auto* l = dynamic_cast<Sized<700>*>(c)) holds = l->Holds(value);
            else if (auto* h = dynamic_cast<Sized<5000>*>(c)) holds = h->Holds(value);
            EXPECT_TRUE(holds) << "component " << value << " was overwritten";
        }
    };
    // Every component gets its own fill value. Each round adds 20 * 3 + 4 = 64 components, so
    // three rounds use 1 to 192, which fits an unsigned char; beyond 255 the values would wrap and
    // start to repeat.
    unsigned char next = 1;
    const auto add = [&](auto* component) {
        component->Fill(next);
        made.emplace_back(component, next++);
    };
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 20; ++i) {
            add(go->AddComponent<Sized<1>>());
            add(go->AddComponent<Sized<24>>());
            add(go->AddComponent<Sized<700>>());
            if (i % 5 == 0) add(go->AddComponent<Sized<5000>>());
        }
        check();
        // Free every other one; the next round reuses their slots.
        for (size_t i = 0; i < made.size(); i += 2) Object::DestroyImmediate(made[i].first);
        std::vector<std::pair<Component*, unsigned char>> kept;
        // The even entries now point to destroyed components, so they must leave the list before
        // check runs again. Round one makes 64 and keeps 32; the second reaches 96 and keeps 48,
        // so survivors of several rounds lie among new components.
        for (size_t i = 1; i < made.size(); i += 2) kept.push_back(made[i]);
        made.swap(kept);
        check();
    }
    auto* aligned = go->AddComponent<Aligned>();
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(aligned) % 64, 0u);
    EXPECT_EQ(aligned->value, 3);
    Object::DestroyImmediate(aligned);
}
